/*
 * Builds a test sequence for the runner: each added test becomes one row of the table `table_`,
 * and the grid `StringGridTestSequence` mirrors that table. Rows get their values from the chosen
 * test type, the length and its unit, the range of simulated connections and the packet mode.
 * Clients come from the scanner's address-list file for that mode, either the one picked client or
 * every listed client. The table reports each change through `OnChanged` to `TableChanged`.
 * `adding_` holds back those per-row redraws while a series is added, and `EndAdding` then redraws
 * once. Saving, loading and OK go through `table_` and give the runner its sequence name through
 * `host_`.
 */
#include "sequences/form_profile_editor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

constexpr const char* kNoTestTypeSelected = "Please select a test type first.";
constexpr const char* kIncrementDisabled = "Increment value in this column";
constexpr const char* kIncrementConnections = "Increment no of simulated connections beginning here.";
// Also serves as the "disabled" caption: `PopupMenuGridPopup` enables the set-column item only
// when its caption differs from this text.
constexpr const char* kNothingToSet = "---";
// Indexed by the item index of `RadioGroupSecMinHour` (secs, mins, hours). For example, 5 with
// "mins" gives a Duration of 5 * 60 = 300 seconds.
constexpr int kLengthUnitFactors[3] = {1, 60, 3600};

// The grid shows a title's "<BR>" as the line break it stands for.
std::string ShownTitle(const std::string& title) {
  std::string shown = title;
  // The replacement is one character long, so searching on from at + 1 starts just after the
  // inserted "\n". For example, "Packet<BR>Length" becomes "Packet\nLength".
  for (std::size_t at = shown.find("<BR>"); at != std::string::npos; at = shown.find("<BR>", at + 1)) {
    shown.replace(at, 4, "\n");
  }
  return shown;
}

// An address list as the scanner wrote it: one client per line. Lists of the old
// systems are Latin-1; blank lines name no client.
std::vector<std::string> ReadClientList(const std::string& path) {
  std::string text = ReadWholeFile(path);
  // A file that already is valid UTF-8 passes unchanged; anything else is read as Latin-1 and
  // converted.
  if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
  std::vector<std::string> clients;
  ForEachLine(text, [&clients](std::string_view line) {
    // Lines that are empty after trimming are dropped here, so they never become clients.
    std::string client = Trim(line);
    if (!client.empty()) clients.push_back(std::move(client));
  });
  // The list is sorted as the choice shows it, without regard to case.
  std::stable_sort(clients.begin(), clients.end(),
                   [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); });
  // The stable sort keeps file order for names that differ only in case, such as "Host" and
  // "host".
  return clients;
}

}  // namespace

// Controls and their captions are built first. The body then sets the starting choices, the hints,
// where each setting is stored and the handlers, and finally builds the table and the client list.
TFormProfileEditor::TFormProfileEditor(const Services& services, TTestTypeTable& testTypes,
                                       TFormTestTypeEdit& testTypeEditor, TProfileEditorHost& host)
    : Form("FormProfileEditor", kCaption),
      ComboBoxTestType(*this, "ComboBoxTestType"),
      BtnEditTestTypes(*this, "BtnEditTestTypes", "Edit Testtypes"),
      RadioGroupSecMinHour(*this, "RadioGroupSecMinHour", {}, {"secs", "mins", "hours"}),
      SpinEditTestLength(*this, "SpinEditTestLength", 30, 10, 1000, 5),
      CheckBoxWriteGraphics(*this, "CheckBoxWriteGraphics", "Write Graphics", true),
      SpinEditStartNoOfSimulatedConnections(*this, "SpinEditStartNoOfSimulatedConnections", 1, 1, 100),
      SpinEditEndNoOfSimulatedConnections(*this, "SpinEditEndNoOfSimulatedConnections", 1, 1, 100),
      SpinEditStepNoOfSimulatedConnections(*this, "SpinEditStepNoOfSimulatedConnections", 1, 1, 25),
      RadioGroupICMPOrUDP(*this, "RadioGroupICMPOrUDP", "Type of packets:"),
      ComboBoxDestIPAddr(*this, "ComboBoxDestIPAddr"),
      LblCountAddrList(*this, "LblCountAddrList", "(0)"),
      BtnAddTestForSingleAddress(*this, "BtnAddTestForSingleAddress", "Add for:"),
      BtnAddTestForAllICMPEchos(*this, "BtnAddTestForAllICMPEchos", "ICMP echos"),
      BtnAddTestForAllUDPPortNo1Echos(*this, "BtnAddTestForAllUDPPortNo1Echos"),
      BtnAddTestForAllUDPPortNo2Echos(*this, "BtnAddTestForAllUDPPortNo2Echos"),
      BtnAddTestForAllEchos(*this, "BtnAddTestForAllEchos", "ICMP && UDP echos"),
      PanelSequenceCaption(*this, "PanelSequenceCaption"),
      StringGridTestSequence(*this, "StringGridTestSequence", kSequenceColumns, 2, 1),
      BtnClear(*this, "BtnClear", "Delete complete Sequence"),
      BtnSaveProfileAs(*this, "BtnSaveProfileAs", "Save Sequence as ..."),
      BtnLoadProfile(*this, "BtnLoadProfile", "Load Sequence"),
      BtnOk(*this, "BtnOk", "OK"),
      BtnCancel(*this, "BtnCancel", "Cancel"),
      BtnHelp(*this, "BtnHelp", "&Help"),
      PopUpMenuItemSetColumn(*this, "PopUpMenuItemSetColumn", kNothingToSet),
      PopUpMenuIncrementValue(*this, "PopUpMenuIncrementValue", kIncrementDisabled),
      services_(services),
      testTypes_(testTypes),
      testTypeEditor_(testTypeEditor),
      host_(host),
      table_(services) {
  SetHelpAnchor("#ModifyTestSequence");
  RadioGroupSecMinHour.SetItemIndex(0);
  // The mode items must exist before index 1 (the first UDP port) can be chosen on the next line.
  ApplyPortCaptions();
  RadioGroupICMPOrUDP.SetItemIndex(1);
  // Both menu items stay disabled until `PopupMenuGridPopup` finds a test cell to offer them for.
  PopUpMenuItemSetColumn.SetEnabled(false);
  PopUpMenuIncrementValue.SetEnabled(false);

  BtnEditTestTypes.SetHint("Edit existing predefinded testtypes or add new ones");
  CheckBoxWriteGraphics.SetHint("Write detailed graphics of loss, delay and jitter for each single test");
  BtnLoadProfile.SetHint("Select from stored Testsequences");
  StringGridTestSequence.SetHint("Table of tests");

  // The choices are kept in the settings file with the program's other settings.
  ComboBoxTestType.SetStorage("ProfileEditor", "TestType");
  CheckBoxWriteGraphics.SetStorage("ProfileEditor", "WriteGraphics");
  SpinEditStartNoOfSimulatedConnections.SetStorage("ProfileEditor", "StartNoOfSimulatedConnections");
  SpinEditEndNoOfSimulatedConnections.SetStorage("ProfileEditor", "EndNoOfSimulatedConnections");
  SpinEditStepNoOfSimulatedConnections.SetStorage("ProfileEditor", "StepNoOfSimulatedConnections");
  SpinEditTestLength.SetStorage("ProfileEditor", "TestLength");
  RadioGroupSecMinHour.SetStorage("ProfileEditor", "TestLengthSecMinHour");
  RadioGroupICMPOrUDP.SetStorage("ProfileEditor", "ICMPOrUDP");

  // Changing the type only re-evaluates whether "Add for:" can be used; the rows already added
  // keep their type.
  ComboBoxTestType.OnChange = [this] { UpdateAddForButton(); };
  BtnEditTestTypes.OnClick = [this] { BtnEditTestTypesClick(); };
  RadioGroupSecMinHour.OnChange = [this] { RadioGroupSecMinHourClick(); };
  RadioGroupICMPOrUDP.OnChange = [this] { RadioGroupICMPOrUDPClick(); };
  BtnAddTestForSingleAddress.OnClick = [this] { BtnAddTestForSingleAddressClick(); };
  BtnAddTestForAllICMPEchos.OnClick = [this] { BtnAddTestForAllICMPEchosClick(); };
  BtnAddTestForAllUDPPortNo1Echos.OnClick = [this] { BtnAddTestForAllUDPPortNo1EchosClick(); };
  BtnAddTestForAllUDPPortNo2Echos.OnClick = [this] { BtnAddTestForAllUDPPortNo2EchosClick(); };
  BtnAddTestForAllEchos.OnClick = [this] { BtnAddTestForAllEchosClick(); };
  BtnClear.OnClick = [this] { BtnClearClick(); };
  BtnSaveProfileAs.OnClick = [this] { BtnSaveProfileAsClick(); };
  BtnLoadProfile.OnClick = [this] { BtnLoadProfileClick(); };
  BtnOk.OnClick = [this] { BtnOkClick(); };
  BtnCancel.OnClick = [this] { BtnCancelClick(); };
  BtnHelp.OnClick = [this] { ShowHelp(); };
  PopUpMenuItemSetColumn.OnClick = [this] { PopUpMenuItemSetColumnClick(); };
  PopUpMenuIncrementValue.OnClick = [this] { PopUpMenuIncrementValueClick(); };

  // `TableChanged` redraws one row, or the whole grid when the row is negative or the row counts
  // differ.
  table_.OnChanged = [this](int row) { TableChanged(row); };
  // The handler is hooked first, so clearing the table also builds the grid from it.
  table_.ClearSequenceTable();
  // From here on, new test-type names reach `TestTypeNamesChanged`, which refills
  // `ComboBoxTestType`.
  testTypes_.AddNamesListener(this);
  LoadAddressList();
  // The group buttons depend on whether each of the three address-list files has entries.
  UpdateGroupButtons();
}

TFormProfileEditor::~TFormProfileEditor() {
  // Unhooking both callbacks keeps the type table, and `table_` while it is destroyed after this
  // body, from calling back into this window.
  testTypes_.RemoveNamesListener(this);
  table_.OnChanged = nullptr;
}

void TFormProfileEditor::ShowModal() {
  // The program supplies `RunModal`; without it the window is shown without blocking.
  if (RunModal) {
    RunModal();
  } else {
    Show();
  }
}

void TFormProfileEditor::OnShow() {
  // A "Save as" counts only for this showing: without one, OK saves under `sequenceName_` in the
  // profiles directory.
  saveAsName_.clear();
  ApplyPortCaptions();
  LoadAddressList();
  UpdateSequenceCaption();
  UpdateGroupButtons();
  // Reapplies the length range for the current unit, which may have been restored from the
  // settings.
  RadioGroupSecMinHourClick();
  FillGrid();
}

// ---------------------------------------------------------------------------------------
// The test to add

void TFormProfileEditor::TestTypeNamesChanged(const std::vector<std::string>& names) {
  const std::string chosen = ComboBoxTestType.Text();
  const int index = ComboBoxTestType.ItemIndex();
  ComboBoxTestType.SetItems(names);
  // The type chosen before stays chosen while it exists; a choice that is gone falls
  // back to the first type.
  int keep = chosen.empty() ? -1 : ComboBoxTestType.IndexOf(chosen);
  // A chosen type that is gone keeps its old position while the new list is long enough. For
  // example, with names {A,B,C}, "B" chosen and new names {A,C}, `IndexOf` gives -1 and the old
  // index 1 selects "C". An empty choice gets index 0.
  if (keep < 0 && !chosen.empty() && index >= 0 && index < static_cast<int>(names.size())) keep = index;
  ComboBoxTestType.SetItemIndex(keep < 0 ? 0 : keep);
  UpdateAddForButton();
}

void TFormProfileEditor::BtnEditTestTypesClick() {
  // The editor's OK loads the types again, which tells this window their names.
  testTypeEditor_.ShowModal();
}

int TFormProfileEditor::TestLengthFactor() const {
  const int unit = RadioGroupSecMinHour.ItemIndex();
  // No choice (index -1) or an unknown index counts as seconds.
  return unit >= 0 && unit < 3 ? kLengthUnitFactors[unit] : 1;
}

// The range keeps a test between ten seconds and a day: a value outside it is moved to
// its nearest end.
void TFormProfileEditor::RadioGroupSecMinHourClick() {
  switch (RadioGroupSecMinHour.ItemIndex()) {
    // Minutes allow 1 to 300 (up to five hours), hours 1 to 24 and seconds 10 to 1000; the
    // `SpinEdit` moves a value outside the range to its nearest end.
    case 1: SpinEditTestLength.SetRange(1, 300); break;
    case 2: SpinEditTestLength.SetRange(1, 24); break;
    default: SpinEditTestLength.SetRange(10, 1000); break;
  }
}

void TFormProfileEditor::ApplyPortCaptions() {
  // The ports are read afresh on each call, and `OnShow` calls this again, so changed scanner
  // ports show in the captions.
  const std::string port1 = std::to_string(host_.UdpPortNo1());
  const std::string port2 = std::to_string(host_.UdpPortNo2());
  // The order ICMP, port 1, port 2 is the mode index used for `kAddressListFiles`,
  // `SequenceModeText` and `AddTestsForAllClients`.
  RadioGroupICMPOrUDP.SetItems({"ICMP Ping", "UDP Port " + port1, "UDP Port " + port2});
  BtnAddTestForAllUDPPortNo1Echos.SetCaption("UDP Port " + port1 + " echos");
  BtnAddTestForAllUDPPortNo2Echos.SetCaption("UDP Port " + port2 + " echos");
}

void TFormProfileEditor::RadioGroupICMPOrUDPClick() {
  LoadAddressList();
}

void TFormProfileEditor::LoadAddressList() {
  const int mode = RadioGroupICMPOrUDP.ItemIndex();
  std::vector<std::string> clients;
  // With no mode chosen the list stays empty and the count shows "(0)".
  if (mode >= 0 && mode < 3) clients = ReadClientList(host_.ConfigDir() + kAddressListFiles[mode]);
  const int count = static_cast<int>(clients.size());
  ComboBoxDestIPAddr.SetItems(std::move(clients));
  ComboBoxDestIPAddr.SetItemIndex(count > 0 ? 0 : -1);
  LblCountAddrList.SetCaption("(" + std::to_string(count) + ")");
  UpdateAddForButton();
}

void TFormProfileEditor::UpdateAddForButton() {
  // "Add for:" needs both a type and at least one loaded client.
  BtnAddTestForSingleAddress.SetEnabled(!ComboBoxTestType.Text().empty() && !ComboBoxDestIPAddr.Items().empty());
}

void TFormProfileEditor::UpdateGroupButtons() {
  Button* buttons[3] = {&BtnAddTestForAllICMPEchos, &BtnAddTestForAllUDPPortNo1Echos, &BtnAddTestForAllUDPPortNo2Echos};
  bool any = false;
  for (int mode = 0; mode < 3; ++mode) {
    // Only the file's lines are counted here, and the client list itself is not loaded.
    const bool listed = CountAddressListEntries(kAddressListFiles[mode]) > 0;
    buttons[mode]->SetEnabled(listed);
    any = any || listed;
  }
  BtnAddTestForAllEchos.SetEnabled(any);
}

int TFormProfileEditor::CountAddressListEntries(const std::string& fileName) const {
  // A missing or unreadable file is whatever `ReadWholeFile` returns for it; only the number of
  // lines `SplitLines` finds matters.
  return static_cast<int>(SplitLines(ReadWholeFile(host_.ConfigDir() + fileName)).size());
}

bool TFormProfileEditor::GetSelectedTestTypeValues(int& delay, int& packetLength) {
  const std::string testType = ComboBoxTestType.Text();
  // Typed text that matches no entry (index -1) counts as no selection.
  if (testType.empty() || ComboBoxTestType.ItemIndex() < 0) {
    services_.dialogs.Message(MsgIcon::Warning, kNoTestTypeSelected);
    return false;
  }
  delay = testTypes_.GetTestTypeDelay(testType);
  packetLength = testTypes_.GetTestTypePacketLength(testType);
  // A type with no positive delay or a packet length of 0 fails without a message, and `delay` and
  // `packetLength` have been overwritten by then.
  return delay > 0 && packetLength != 0;
}

// ---------------------------------------------------------------------------------------
// Adding tests

bool TFormProfileEditor::AddSequenceTest(const std::string& client, int modeIndex, int frameLength, int delay,
                                         int connections, int dscp, bool writeGraphics) {
  TSequenceRow cells;
  // The client text is cut to `kMaxSequenceClientLength` UTF-8 characters.
  cells[TSequenceColumn::Client] = Utf8Left(client, kMaxSequenceClientLength);
  cells[TSequenceColumn::Mode] = SequenceModeText(modeIndex, host_.UdpPortNo1(), host_.UdpPortNo2());
  cells[TSequenceColumn::TestType] = ComboBoxTestType.Text();
  // The length on the wire: the Ethernet, IP and UDP headers come on top of the type's.
  cells[TSequenceColumn::PacketLength] = std::to_string(frameLength + 42).substr(0, 10);
  cells[TSequenceColumn::Delay] = std::to_string(delay);
  cells[TSequenceColumn::Duration] =
      std::to_string(static_cast<long long>(SpinEditTestLength.Value()) * TestLengthFactor());
  cells[TSequenceColumn::CancelTime] = "5";
  cells[TSequenceColumn::SimulConnections] = std::to_string(connections);
  cells[TSequenceColumn::Dscp] = std::to_string(dscp);
  cells[TSequenceColumn::WriteGraphics] = writeGraphics ? "X" : " ";
  // One test added on its own shows as one more row; a series is shown when it is done.
  const bool series = adding_;
  adding_ = true;
  const bool added = table_.AddSequenceTest(std::move(cells));
  adding_ = series;
  if (added && !series) ShowAddedRow();
  return added;
}

void TFormProfileEditor::ShowAddedRow() {
  // The added row is the last one of the table.
  const int row = table_.RowCount() - 1;
  StringGridTestSequence.SetRowCount(table_.RowCount());
  FillRow(row);
  // Sizing from the new row only widens columns, so earlier rows need not be measured again.
  SizeColumns(row);
}

// Start, Start + Step, ... up to End; a series that steps past the most connections a
// test may simulate ends with that maximum, so the heaviest load is always tried.
bool TFormProfileEditor::AddTestSeries(const std::string& client, int modeIndex, int packetLength, int delay) {
  const int start = SpinEditStartNoOfSimulatedConnections.Value();
  const int end = SpinEditEndNoOfSimulatedConnections.Value();
  // A step below 1 would never end the loop, so it counts as 1.
  const int step = std::max(1, SpinEditStepNoOfSimulatedConnections.Value());
  const bool graphics = CheckBoxWriteGraphics.Checked();
  int last = 0;
  // For example, start 1, end 10 and step 4 add 1, 5 and 9. When start is above end, nothing is
  // added and `last` stays 0.
  for (int n = start; n <= end; n += step) {
    if (!AddSequenceTest(client, modeIndex, packetLength, delay, n, 0, graphics)) return false;
    last = n;
  }
  // Continuing the example, a test with `kMaxSimulatedConnections` follows only when 9 is not that
  // maximum and 9 + 4 exceeds it. A `last` of 0 means the loop added nothing.
  if (last != 0 && last != kMaxSimulatedConnections && last + step > kMaxSimulatedConnections) {
    if (!AddSequenceTest(client, modeIndex, packetLength, delay, kMaxSimulatedConnections, 0, graphics)) {
      return false;
    }
  }
  return true;
}

void TFormProfileEditor::BtnAddTestForSingleAddressClick() {
  // End is raised to start, so the series adds at least one test; the raised value stays in the
  // control.
  if (SpinEditEndNoOfSimulatedConnections.Value() < SpinEditStartNoOfSimulatedConnections.Value()) {
    SpinEditEndNoOfSimulatedConnections.SetValue(SpinEditStartNoOfSimulatedConnections.Value());
  }
  int delay = 0;
  int packetLength = 0;
  if (!GetSelectedTestTypeValues(delay, packetLength)) return;
  const std::string client = ComboBoxDestIPAddr.Text();
  if (client.empty()) return;
  // Holds back single-row redraws for the whole series; `EndAdding` then fills the grid once and
  // leaves it visible.
  adding_ = true;
  AddTestSeries(client, RadioGroupICMPOrUDP.ItemIndex(), packetLength, delay);
  EndAdding(false);
}

bool TFormProfileEditor::AddTestsForAllClients(int modeIndex) {
  if (SpinEditEndNoOfSimulatedConnections.Value() < SpinEditStartNoOfSimulatedConnections.Value()) {
    SpinEditEndNoOfSimulatedConnections.SetValue(SpinEditStartNoOfSimulatedConnections.Value());
  }
  // A list without clients has nothing to add and needs no test type.
  if (modeIndex < 0 || modeIndex >= 3 || CountAddressListEntries(kAddressListFiles[modeIndex]) == 0) return true;
  int delay = 0;
  int packetLength = 0;
  // Without a usable test type nothing is added here, and the next list may still be.
  if (!GetSelectedTestTypeValues(delay, packetLength)) return true;
  // The choice of mode shows the list that is added, read afresh.
  if (RadioGroupICMPOrUDP.ItemIndex() != modeIndex) {
    // Choosing the mode here shows the list being added; the `else` branch reads the list again
    // when that mode is already chosen.
    RadioGroupICMPOrUDP.SetItemIndex(modeIndex);
  } else {
    LoadAddressList();
  }
  // A copy, so the loop works on a fixed list.
  const std::vector<std::string> clients = ComboBoxDestIPAddr.Items();
  if (clients.empty()) return true;
  adding_ = true;
  // The grid stays hidden while many rows are added; `EndAdding(true)` shows it again.
  StringGridTestSequence.SetVisible(false);
  bool completed = true;
  for (const std::string& client : clients) {
    // A test the table refuses stops this list and, through the false result, the lists that would
    // follow.
    if (!AddTestSeries(client, modeIndex, packetLength, delay)) {
      completed = false;
      break;
    }
  }
  EndAdding(true);
  return completed;
}

void TFormProfileEditor::BtnAddTestForAllEchosClick() {
  // ICMP first, then port 1, then port 2; a refused test in one mode skips the remaining modes.
  if (!AddTestsForAllClients(0)) return;
  if (!AddTestsForAllClients(1)) return;
  AddTestsForAllClients(2);
}

void TFormProfileEditor::EndAdding(bool hideGrid) {
  adding_ = false;
  // `adding_` is cleared before the redraw, so later table changes reach the grid again.
  FillGrid();
  if (hideGrid) StringGridTestSequence.SetVisible(true);
  UpdateSequenceCaption();
}

// ---------------------------------------------------------------------------------------
// The sequence

void TFormProfileEditor::UpdateSequenceCaption() {
  // For example, 90 seconds are shown as "Time needed: 90 secs (" followed by
  // `SequenceDurationText(90)` and ")".
  const long long seconds = table_.GetSequenceTimeNeeded();
  PanelSequenceCaption.SetCaption(
      "Profile \"" + sequenceName_ + "\"  -  " + std::to_string(table_.GetSequenceTestCount()) +
      " Tests. Time needed: " + std::to_string(seconds) + " secs (" + SequenceDurationText(seconds) + ")");
}

void TFormProfileEditor::BtnClearClick() {
  // Clearing fires `OnChanged`, which redraws the grid; only the caption is left to update.
  table_.ClearSequenceTable();
  UpdateSequenceCaption();
}

void TFormProfileEditor::BtnSaveProfileAsClick() {
  FileDialogOptions options;
  options.InitialDir = host_.ProfilesDir();
  // The dialog suggests the current sequence name with the sequence extension.
  options.FileName = sequenceName_ + std::string(kSequenceFileExtension);
  options.Filter = std::string(kSequenceFileFilter);
  options.OverwritePrompt = true;
  const std::optional<std::string> chosen = services_.dialogs.SaveFile(options);
  if (!chosen) return;
  // Whatever extension was typed is replaced, so "x.txt" is saved as "x" plus
  // `kSequenceFileExtension`.
  const std::string path = std::filesystem::path(*chosen).replace_extension(kSequenceFileExtension).string();
  // A failed save has been shown; the names stay those of the sequence still on disk.
  if (!table_.SaveTestSequence(path)) return;
  // The full path is kept so OK hands the runner this file's name instead of saving again.
  saveAsName_ = path;
  sequenceName_ = SequenceNameOfFile(path);
  UpdateSequenceCaption();
}

void TFormProfileEditor::BtnLoadProfileClick() {
  FileDialogOptions options;
  options.InitialDir = host_.ProfilesDir();
  options.Filter = std::string(kSequenceFileFilter);
  const std::optional<std::string> chosen = services_.dialogs.OpenFile(options);
  if (!chosen) return;
  std::error_code ec;
  // A failed existence check counts as a missing file, because the `error_code` overload does not
  // throw.
  if (std::filesystem::exists(*chosen, ec)) {
    // A file that cannot be read has been shown and leaves everything as it was.
    if (!table_.LoadTestSequence(*chosen)) return;
  } else {
    // A name with no file behind it starts an empty sequence that the runner still receives by
    // name.
    table_.ClearSequenceTable();
  }
  // The runner runs what was loaded; this window still saves under its own name.
  host_.SetRunnerSequenceName(SequenceNameOfFile(*chosen));
  UpdateSequenceCaption();
}

void TFormProfileEditor::BtnOkClick() {
  if (!saveAsName_.empty()) {
    // Saved already under that name: the runner takes it over.
    host_.SetRunnerSequenceName(SequenceNameOfFile(saveAsName_));
  } else {
    // The caption is refreshed before saving, so it is current if the save fails and the window
    // stays open.
    UpdateSequenceCaption();
    // A failed save has been shown; the window stays open with the sequence as it is, so
    // that nothing typed is lost.
    if (!table_.SaveTestSequence(host_.ProfilesDir() + sequenceName_ + std::string(kSequenceFileExtension))) return;
  }
  Hide();
}

void TFormProfileEditor::BtnCancelClick() {
  Hide();
}

// ---------------------------------------------------------------------------------------
// The grid over the table

void TFormProfileEditor::TableChanged(int row) {
  // While a series is added, each change is ignored; `EndAdding` redraws all rows at once.
  if (adding_) return;
  // A negative row or a changed row count (added, removed or cleared rows) needs the whole grid.
  if (row < 0 || StringGridTestSequence.RowCount() != table_.RowCount()) {
    FillGrid();
  } else {
    FillRow(row);
  }
}

void TFormProfileEditor::FillRow(int row) {
  const TSequenceRow& cells = table_.Row(row);
  std::vector<std::string> shown(cells.begin(), cells.end());
  // Row 0 holds the column titles, the only cells with line-break markers.
  if (row == 0) {
    for (std::string& title : shown) title = ShownTitle(title);
  }
  StringGridTestSequence.SetRow(row, shown);
}

void TFormProfileEditor::FillGrid() {
  StringGridTestSequence.SetRowCount(table_.RowCount());
  for (int r = 0; r < table_.RowCount(); ++r) FillRow(r);
  SizeColumns();
}

// Each column as wide as its widest line, the two lines of a title counted apart. From
// a row on, the columns only widen for the rows from there.
void TFormProfileEditor::SizeColumns(int fromRow) {
  const ViewMetrics& metrics = Metrics();
  for (int c = 0; c < StringGridTestSequence.ColCount(); ++c) {
    // From a row above 0, the current width is the starting point, so columns only widen. From 0
    // or below, every row is measured again from nothing.
    int width = fromRow > 0 ? StringGridTestSequence.ColWidth(c) : 0;
    for (int r = std::max(fromRow, 0); r < StringGridTestSequence.RowCount(); ++r) {
      for (std::string_view line : SplitLines(StringGridTestSequence.Cell(c, r))) {
        width = std::max(width, metrics.TextWidth(std::string(line)));
      }
    }
    StringGridTestSequence.SetColWidth(c, width);
  }
}

bool TFormProfileEditor::StringGridTestSequenceCanEditCell(int col, int row) const {
  // Row 0 is the header and cannot be edited.
  return col >= 0 && col < kSequenceColumns && row >= 1 && row < table_.RowCount();
}

void TFormProfileEditor::StringGridTestSequenceSetEditText(int col, int row, const std::string& text) {
  if (!StringGridTestSequenceCanEditCell(col, row)) return;
  table_.SetCell(col, row, text);
}

Rgb TFormProfileEditor::StringGridTestSequenceGetCellColor(int col, int row) const {
  // Cells without a colour from the table use `DefaultColor`.
  return table_.CellColour(col, row).value_or(DefaultColor);
}

std::string TFormProfileEditor::StringGridTestSequenceHeaderHint(int col) {
  if (col < 0 || col >= kSequenceColumns) return {};
  return SequenceColumnHint(col);
}

void TFormProfileEditor::StringGridTestSequenceTitleClick(int col) {
  if (col < 0 || col >= kSequenceColumns) return;
  // The sorted table reports through `OnChanged`, which redraws the grid.
  table_.SortByColumn(col);
}

void TFormProfileEditor::StringGridTestSequenceClick(int col, int row) {
  // The menu is prepared for every clicked cell. A click on a WriteGraphics cell of a test row
  // also flips that setting.
  PopupMenuGridPopup(col, row);
  if (col == TSequenceColumn::WriteGraphics && row >= 1 && row < table_.RowCount() && !table_.IsSequenceEmpty()) {
    table_.ToggleWriteGraphics(row);
  }
}

// What the menu offers depends on the column of the cell it was opened on; the header
// and the empty sequence's placeholder offer nothing.
void TFormProfileEditor::PopupMenuGridPopup(int col, int row) {
  popupCol_ = col;
  popupRow_ = row;
  // Only a real test row counts; the header and the placeholder row of an empty sequence do not.
  const bool test = row >= 1 && row < table_.RowCount() && !table_.IsSequenceEmpty();
  const std::string& text = table_.Cell(col, row);
  // Columns without a set-all action keep this caption and leave the item disabled.
  std::string setCaption = kNothingToSet;
  if (test) {
    switch (col) {
      case TSequenceColumn::Client: setCaption = "Set Client for all tests to " + text; break;
      case TSequenceColumn::Duration: setCaption = "Set Testlength for all tests to " + text + " seconds."; break;
      case TSequenceColumn::SimulConnections:
        setCaption = "Set no of simulated connections for all tests to \"" + text + "\"";
        break;
      case TSequenceColumn::Dscp:
        setCaption = "Set value of IP packet DSCP field for all tests to " + text + ".";
        break;
      case TSequenceColumn::WriteGraphics: setCaption = "Use this setting for all tests."; break;
      default: break;
    }
  }
  PopUpMenuItemSetColumn.SetCaption(setCaption);
  PopUpMenuItemSetColumn.SetEnabled(setCaption != kNothingToSet);
  // Only the connections column offers counting up from the clicked row.
  const bool increment = test && col == TSequenceColumn::SimulConnections;
  PopUpMenuIncrementValue.SetCaption(increment ? kIncrementConnections : kIncrementDisabled);
  PopUpMenuIncrementValue.SetEnabled(increment);
}

void TFormProfileEditor::PopUpMenuItemSetColumnClick() {
  // The row is checked again because the table may have shrunk since the menu was prepared.
  if (!PopUpMenuItemSetColumn.Enabled() || popupRow_ < 1 || popupRow_ >= table_.RowCount()) return;
  table_.SetColumn(popupCol_, popupRow_);
  // Only the test lengths change the time needed shown in the caption.
  if (popupCol_ == TSequenceColumn::Duration) UpdateSequenceCaption();
}

void TFormProfileEditor::PopUpMenuIncrementValueClick() {
  if (!PopUpMenuIncrementValue.Enabled() || popupRow_ < 1 || popupRow_ >= table_.RowCount()) return;
  // A false result from `IncrementColumn` is reported with the clicked cell's text.
  if (!table_.IncrementColumn(popupCol_, popupRow_)) {
    services_.dialogs.Error("'" + table_.Cell(popupCol_, popupRow_) + "' is not a valid integer value");
  }
}

}  // namespace corv
