#pragma once
// The client filter (caption "Selecting Echo Clients by Filtering:"): ticks rows of the
// address scanner's table by fragments of their DNS or NetBIOS names or by the start of
// their address, or ticks all or none of them, and then lets the scanner write its
// client lists again, so that only the ticked stations reach the sequences built from
// them. The name fragments are kept in the configuration folder
// ("FiltersForClientSelection.txt") from one opening, and one run, to the next.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/form.h"
#include "sequences/form_address_scan.h"

namespace corv {

class TFormFilterForSelectingClients final : public Form {
 public:
  static constexpr const char* kCaption = "Selecting Echo Clients by Filtering:";
  static constexpr const char* kFiltersFileName = "FiltersForClientSelection.txt";

  // configDir ends with "/". The scanner must outlive the window.
  TFormFilterForSelectingClients(TFormAddressScan& scanner, std::string configDir);

  // --- Controls ---
  CheckBox CheckBoxSelectByName;
  Memo MemoSelectByName;
  CheckBox CheckBoxSelectByIPAddr;
  ComboBox ComboBoxSelectByIPAddr;
  Button BtnAddToSelection;
  Button BtnSelectOnlyThese;
  Button BtnSelectNone;
  Button BtnSelectAll;
  Button BtnOk;
  Button BtnHelp;

  // Shows the window modally (the GUI runs it until it is closed). Unset: Show().
  std::function<void()> ModalRunner;
  void ShowModal();

  // --- Operations ---
  void SelectAllClients();
  void SelectNoClients();
  // "Add these to current selection": the name filter, then the address filter, each
  // when its box is checked; rows they do not match keep their tick.
  void ApplyClientFilters();
  // "Select only these clients": none, then the filters.
  void SelectOnlyFilteredClients();

  std::string FiltersPath() const { return configDir_ + kFiltersFileName; }

 protected:
  void OnShow() override;
  void OnHide() override;

 private:
  // The ticks of the data rows as the scanner's table has them now.
  std::vector<bool> CurrentTicks() const;
  void TickByName(std::vector<bool>& ticks) const;
  void TickByAddress(std::vector<bool>& ticks) const;
  // Hands the ticks to the scanner, which recounts and writes its client lists.
  void Apply(const std::vector<bool>& ticks);
  void LoadFilters();
  void FillNetworkChoice();

  TFormAddressScan& scanner_;
  std::string configDir_;
};

}  // namespace corv
