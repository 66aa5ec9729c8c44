#pragma once
// The program log window (caption "Log:"): the log table, a filter by entry type, the
// entry count, and commands to size the columns, save, clear and view the log.
//
// Window thread only.
#include "common/form.h"
#include "common/services.h"

namespace corv {

class ProgramLog;

class TFormLog final : public Form {
 public:
  TFormLog(ProgramLog& log, const Services& services);

  // Columns: "MsgType", "Date/Time", "Client", "Message ".
  Grid StringGridLog;
  ComboBox ComboBoxFilter;
  Label LblLogEntryCount;
  Button BtnAutoSize;
  CheckBox CheckBoxNotSizeMsgCol;
  Button BtnSaveErrorLog;
  Button BtnClearErrorLog;
  Button BtnViewTextLog;
  Button BtnOK;

  void ComboBoxFilterChange();
  void BtnAutoSizeClick();
  void BtnSaveErrorLogClick();
  void BtnClearErrorLogClick();
  void BtnViewTextLogClick();
  void BtnOKClick() { Hide(); }

  // Writes the table to path: an HTML table for a ".HTM" name (any case), else the
  // cell-file form. False with the reason in error.
  bool SaveLogTo(const std::string& path, std::string& error) const;
  // "<rows shown>/<entry counter> Einträge".
  void UpdateCountLabel();
  // Rows (below the header) that the filter shows.
  int RowsShown() const;
  // Colours every row by its type, or none while the table only holds its placeholder.
  void ColorRows();
  // Sizes the columns to their contents (the message column as the check box says).
  void SizeColumns();
  // The save dialog's start folder.
  const std::string& SaveFolder() const { return saveFolder_; }

 protected:
  void OnShow() override;

 private:
  ProgramLog& log_;
  Services services_;
  std::string saveFolder_;
};

}  // namespace corv
