/*
 * Keeps one check box per result column, named and captioned from a fixed table, and moves their
 * ticked states between the settings file and the result table. The boxes start from
 * InitialResultColumnChoice, and each showing reloads the stored states over them. OK writes the
 * states and hides, and Cancel reloads the stored states and hides. Every hide hands the boxes'
 * states to the table, so after closing the table shows whatever the boxes hold at that moment.
 */
#include "results/form_customize_result_grid.h"

#include <vector>

namespace corv {

namespace {

// A column's check box: Name is also its key in the settings section, and Caption is the text
// beside the box.
struct ColumnBox {
  std::string Name;
  std::string Caption;
};

// Built once on first call and kept for the program's life. The position in the array is the
// column number, so the order must follow the table's column numbering. Renaming an entry's Name
// loses its stored state.
const std::array<ColumnBox, kResultColumns>& Boxes() {
  static const std::array<ColumnBox, kResultColumns> boxes = {{
      {"CheckBoxColTestNumber", "Testnumber"},
      {"CheckBoxColTestCorvameterAddr", "Corvameter Address"},
      {"CheckBoxColTestClientAddr", "Client Address or Name"},
      {"CheckBoxColTestMode", "Mode (ICMP, UDP,..)"},
      {"CheckBoxColTestType", "Testtype (G 729, ..)"},
      {"CheckBoxColDSCPValue", "DSCP Value"},
      {"CheckBoxColNoOfSimulatedConnections", "No of sim. Connections"},
      {"CheckBoxColTestStartTime", "Start-Time"},
      {"CheckBoxColTestEndTime", "End-Time"},
      {"CheckBoxColTestDuration", "Duration"},
      {"CheckBoxColTestResult", "Testresult"},
      {"CheckBoxColTestUserComment", "User-Comment"},
      {"CheckBoxColTestOkCount", "Ok Count"},
      {"CheckBoxColTestLossCount", "Loss Count"},
      {"CheckBoxColTestLossPercentage", "Loss %"},
      {"CheckBoxColTestPseudoLossCount", "Pseudo Loss Count"},
      {"CheckBoxTestPseudoLossPercentage", "Pseudo Loss %"},
      {"CheckBoxTestMinDelay", "Min. Delay"},
      {"CheckBoxTestAvgDelay", "Avg. Delay"},
      {"CheckBoxTestMaxDelay", "Max. Delay"},
      {"CheckBoxTestAvgJitter", "Avg. Jitter"},
      {"CheckBoxTestMaxJitter", "Max. Jitter"},
      {"CheckBoxTestMaxPacketsMissingInARow", "Max. pkts missing in a row"},
      {"CheckBoxTestMaxTimeMissingInARow", "Max. time gap"},
      {"CheckBoxTestAvgBroadcasts", "Avg. Broadcast Load"},
      {"CheckBoxTestMaxBroadcasts", "Max. Broadcast Load"},
      {"CheckBoxTestLossCausedByBroadcastLoad", "Pseudo Loss caused by Broadcast Load"},
      {"CheckBoxTestPercentLossCausedByBroadcastLoad", "Pseudo Loss caused by Broadcast Load (%)"},
  }};
  return boxes;
}

}  // namespace

// column must lie in 0 to kResultColumns - 1; the array is indexed without a check.
const std::string& ResultColumnBoxName(int column) {
  return Boxes()[column].Name;
}
const std::string& ResultColumnBoxCaption(int column) {
  return Boxes()[column].Caption;
}

TFormCustomizeResultGrid::TFormCustomizeResultGrid(const Services& services, TResultTable& table,
                                                   TSettingsFileAccess& store)
    : Form("FormCustomizeResultGrid", "Customize Table of results:"),
      GroupBoxColumns(*this, "GroupBoxColumns", "Show these columns in the result table view:"),
      BtnSelectAll(*this, "BtnSelectAll", "Select All"),
      BtnSelectDefault(*this, "BtnSelectDefault", "Select Default"),
      BtnOK(*this, "BtnOK", "OK"),
      BtnCancel(*this, "BtnCancel", "Cancel"),
      services_(services),
      table_(table),
      store_(store) {
  // These states show only until the first OnShow, which reads the stored ones over them.
  const TResultColumnSet initial = InitialResultColumnChoice();
  for (int c = 0; c < kResultColumns; ++c) {
    boxes_[c] = std::make_unique<CheckBox>(*this, Boxes()[c].Name, Boxes()[c].Caption, initial[c]);
  }
  BtnSelectAll.OnClick = [this] { BtnSelectAllClick(); };
  BtnSelectDefault.OnClick = [this] { BtnSelectDefaultClick(); };
  BtnOK.OnClick = [this] { BtnOKClick(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  SetHelpAnchor("#TestResults");
}

TResultColumnSet TFormCustomizeResultGrid::Choice() const {
  TResultColumnSet choice{};
  for (int c = 0; c < kResultColumns; ++c) choice[c] = boxes_[c]->Checked();
  return choice;
}

void TFormCustomizeResultGrid::SetChoice(const TResultColumnSet& choice) {
  for (int c = 0; c < kResultColumns; ++c) boxes_[c]->SetChecked(choice[c]);
}

void TFormCustomizeResultGrid::BtnSelectAllClick() {
  TResultColumnSet all;
  all.fill(true);
  SetChoice(all);
}

void TFormCustomizeResultGrid::BtnSelectDefaultClick() {
  SetChoice(DefaultResultColumnChoice());
}

void TFormCustomizeResultGrid::LoadFrom(const IniFile& ini) {
  for (int c = 0; c < kResultColumns; ++c) {
    boxes_[c]->SetChecked(ini.ReadBool(kSection, boxes_[c]->Name(), boxes_[c]->Checked()));
  }
}

void TFormCustomizeResultGrid::SaveTo(IniFile& ini) const {
  for (int c = 0; c < kResultColumns; ++c) ini.WriteBool(kSection, boxes_[c]->Name(), boxes_[c]->Checked());
}

// Every column is shown first so that the choice is applied to a full view; a column hidden by an
// earlier choice and ticked now becomes visible again.
void TFormCustomizeResultGrid::ApplyChoice() {
  table_.ColumnChoice = Choice();
  table_.ShowAllColumns();
  table_.ApplyColumnChoice();
}

bool TFormCustomizeResultGrid::ReloadStored() {
  std::string error;
  // On a read failure the boxes keep their current states and the error is shown; the callers here
  // go on whatever the result.
  if (!store_.ReadSettings([this](const IniFile& ini) { LoadFrom(ini); }, error)) {
    services_.dialogs.Error(error);
    return false;
  }
  return true;
}

// Hide comes only after a successful write; hiding runs OnHide, which applies the boxes to the
// table.
void TFormCustomizeResultGrid::BtnOKClick() {
  std::string error;
  if (!store_.WriteSettings([this](IniFile& ini) { SaveTo(ini); }, error)) {
    services_.dialogs.Error(error);
    return;
  }
  Hide();
}

// The reload's result is not checked: if the file cannot be read, the boxes keep the unsaved ticks
// and OnHide applies those.
void TFormCustomizeResultGrid::BtnCancelClick() {
  ReloadStored();
  Hide();
}

void TFormCustomizeResultGrid::OnShow() {
  ReloadStored();
}

void TFormCustomizeResultGrid::OnHide() {
  ApplyChoice();
}

void TFormCustomizeResultGrid::ShowModal() {
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

}  // namespace corv
