#pragma once
// The column chooser of the results table (caption "Customize Table of results:"): one
// check box per column. "OK" stores the choice in the settings file, "Cancel" takes the
// stored choice back; when the window closes, either way, the table's view shows the
// ticked columns. Hidden columns change only the view: the saved CSV files keep all.
//
// Window thread only.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "common/form.h"
#include "common/services.h"
#include "results/result_table.h"
#include "results/settings_file_access.h"

namespace corv {

class TFormCustomizeResultGrid final : public Form {
 public:
  static constexpr const char* kSection = "FormCustomizeResultGrid";

  // table and store must outlive the window.
  TFormCustomizeResultGrid(const Services& services, TResultTable& table, TSettingsFileAccess& store);

  Label GroupBoxColumns;
  // Column c's check box is ColumnBox(c); named as stored ("CheckBoxColTestNumber", ...).
  CheckBox& ColumnBox(int column) { return *boxes_[column]; }
  const CheckBox& ColumnBox(int column) const { return *boxes_[column]; }
  Button BtnSelectAll;
  Button BtnSelectDefault;
  Button BtnOK;
  Button BtnCancel;

  void BtnSelectAllClick();
  void BtnSelectDefaultClick();
  // Stores the states; a file that cannot be written is reported and the window stays.
  void BtnOKClick();
  // Takes the stored states back and closes.
  void BtnCancelClick();

  // The states of the boxes.
  TResultColumnSet Choice() const;
  void SetChoice(const TResultColumnSet& choice);
  // The states from a settings file (a missing key keeps its box), and into one.
  void LoadFrom(const IniFile& ini);
  void SaveTo(IniFile& ini) const;
  // The table takes the boxes' choice and shows it.
  void ApplyChoice();
  // Shown modally by the results window: the view sets this; without a view the
  // window is only shown.
  std::function<void()> RunModal;
  void ShowModal();

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  bool ReloadStored();

  Services services_;
  TResultTable& table_;
  TSettingsFileAccess& store_;
  std::array<std::unique_ptr<CheckBox>, kResultColumns> boxes_;
};

// The names and captions of the column check boxes, by column.
const std::string& ResultColumnBoxName(int column);
const std::string& ResultColumnBoxCaption(int column);

}  // namespace corv
