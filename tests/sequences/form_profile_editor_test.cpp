// The sequence editor: tests added for one client and for the scanner's lists, with the
// series of simulated connections and the limit of the sequence; the row a test type
// gives; the caption; the ranges of the test length; the pop-up menu of the grid; the
// grid over the table; and what Save as, Load, OK and Cancel do to the files and names.
#include "sequences/form_profile_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/help.h"
#include "test_types_fixture.h"

namespace corv::testing {
namespace {

using Strings = std::vector<std::string>;

// Builds the sequence editor on the type table that TestTypesTest provides, with its own
// ConfigFiles and Profiles folders under the temp path. The host gets both folders and "Lab" as
// the runner's sequence name. SetUp also names the sequence "Lab", so captions and OK saves use
// Lab.nts unless a test renames it.
class ProfileEditorTest : public TestTypesTest {
 protected:
  void SetUp() override {
    TestTypesTest::SetUp();
    configDir_ = TempPath("ConfigFiles/");
    profilesDir_ = TempPath("Profiles/");
    std::filesystem::create_directories(configDir_);
    std::filesystem::create_directories(profilesDir_);
    // The type editor and the host are created before the form because the form's constructor
    // takes references to both.
    typeEditor_ = std::make_unique<TFormTestTypeEdit>(services_, *table_);
    // The host records the sequence name handed to the runner, and the tests read it back through
    // RunnerSequenceName().
    host_ = std::make_unique<TNoProfileEditorHost>(configDir_, profilesDir_, "Lab");
    form_ = std::make_unique<TFormProfileEditor>(services_, *table_, *typeEditor_, *host_);
    form_->SetSequenceName("Lab");
  }
  void TearDown() override {
    // The form is reset first so it never outlives the type editor and host it was given
    // references to.
    form_.reset();
    typeEditor_.reset();
    host_.reset();
    TestTypesTest::TearDown();
  }

  // The scanner's list of one mode (0 ICMP, 1 and 2 the UDP ports).
  void WriteList(int mode, const std::string& text) {
    // mode must be a valid index into kAddressListFiles. The tests only pass 0, 1 or 2.
    WriteFile(configDir_ + TFormProfileEditor::kAddressListFiles[mode], text);
  }
  TTestSequenceTable& Seq() { return form_->Table(); }
  // One column of every test row.
  Strings Column(int col) {
    // Row 0 is the header and tests start at row 1. An empty sequence still shows a "---"
    // placeholder row, so the guard returns nothing instead of that row's cell.
    Strings cells;
    if (Seq().IsSequenceEmpty()) return cells;
    for (int r = 1; r < Seq().RowCount(); ++r) cells.push_back(Seq().Cell(col, r));
    return cells;
  }
  void SetSeries(int start, int end, int step) {
    // Start is set before End, and End before Step. The series case {5, 2, 1} depends on End being
    // raised to Start, which leaves End at 5.
    form_->SpinEditStartNoOfSimulatedConnections.SetValue(start);
    form_->SpinEditEndNoOfSimulatedConnections.SetValue(end);
    form_->SpinEditStepNoOfSimulatedConnections.SetValue(step);
  }
  // Adds tests directly until the sequence holds count of them.
  void FillUpTo(int count) {
    // Each direct add uses mode 0 without graphics. If an add is refused, the ASSERT returns from
    // this helper, which ends the loop instead of letting it spin forever.
    while (Seq().GetSequenceTestCount() < count) {
      ASSERT_TRUE(form_->AddSequenceTest("filler", 0, 100, 20, 1, 0, false));
    }
  }
  int Warnings(const std::string& text) const {
    int n = 0;
    // Only messages with a warning icon and exactly this text are counted, so error or information
    // dialogs shown in the same run do not change the count.
    for (const auto& m : dialogs_.Messages) n += m.Icon == MsgIcon::Warning && m.Text == text ? 1 : 0;
    return n;
  }

  std::string configDir_;
  std::string profilesDir_;
  std::unique_ptr<TFormTestTypeEdit> typeEditor_;
  std::unique_ptr<TNoProfileEditorHost> host_;
  std::unique_ptr<TFormProfileEditor> form_;
};

// --- The series of simulated connections ---------------------------------------------

struct SeriesCase {
  // These are the values typed into the Start, End and Step spin edits before the single-address
  // add.
  int Start, End, Step;
  Strings Connections;
  // End is normally left as typed. It only changes when it was below Start.
  int EndAfter;  // "End:" after adding
};

// Gives gtest a readable name for each parameter in failure output.
void PrintTo(const SeriesCase& c, std::ostream* os) {
  *os << "Start " << c.Start << ", End " << c.End << ", Step " << c.Step;
}

class ConnectionSeries : public ProfileEditorTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(ConnectionSeries, AddForOneClientAddsTheSeriesEndingWithTheMaximumWhenItStepsPastIt) {
  const SeriesCase& c = GetParam();
  // The ICMP list is written so the single-address button has a client to offer once ICMP is
  // chosen.
  WriteList(0, "10.0.0.9\r\n");
  form_->ShowModal();
  form_->RadioGroupICMPOrUDP.SetItemIndex(0);
  SetSeries(c.Start, c.End, c.Step);
  form_->BtnAddTestForSingleAddress.Click();
  EXPECT_EQ(Column(TSequenceColumn::SimulConnections), c.Connections);
  EXPECT_EQ(Column(TSequenceColumn::Client), Strings(c.Connections.size(), "10.0.0.9"));
  // This shows that End keeps its typed value (90 stays 90) even when the series goes past it to
  // 100.
  EXPECT_EQ(form_->SpinEditEndNoOfSimulatedConnections.Value(), c.EndAfter);
  // A valid series must add its tests without any dialog.
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// Worked through: {1, 90, 25} gives 1, 26, 51, 76. The next step, 101, passes the maximum, so 100
// is added. {1, 60, 25} stops at 51 because 76 is still within 100. {80, 90, 25} gives 80 and,
// since 105 passes 100, 100. {100, 100, 25} yields one 100, not two.
INSTANTIATE_TEST_SUITE_P(Series, ConnectionSeries,
                         ::testing::Values(SeriesCase{1, 100, 25, {"1", "26", "51", "76", "100"}, 100},
                                           // The next step would pass 100: the series still ends with 100.
                                           SeriesCase{1, 90, 25, {"1", "26", "51", "76", "100"}, 90},
                                           // The next step (76) stays within 100: no extra test.
                                           SeriesCase{1, 60, 25, {"1", "26", "51"}, 60},
                                           SeriesCase{80, 90, 25, {"80", "100"}, 90},
                                           SeriesCase{100, 100, 25, {"100"}, 100},
                                           SeriesCase{3, 7, 2, {"3", "5", "7"}, 7},
                                           // "End:" below "Start:" is raised to it first.
                                           SeriesCase{5, 2, 1, {"5"}, 5}));

// --- The row of a test -------------------------------------------------------------

TEST_F(ProfileEditorTest, ATestTypeGivesItsLengthOnTheWireItsDelayAndTheChosenDuration) {
  // List 1 belongs to UDP port No 1. The mode choice starts there, so this client is the one the
  // single-address button uses.
  WriteList(1, "PC-LAB3(192.168.1.17)\r\n");
  form_->ShowModal();
  ASSERT_EQ(form_->ComboBoxTestType.Text(), "G.711 (20ms)");
  EXPECT_EQ(form_->RadioGroupICMPOrUDP.ItemIndex(), 1);  // UDP on port No 1 at first
  // The unit is still seconds here, so 60 lands unchanged in the duration cell.
  form_->SpinEditTestLength.SetValue(60);
  form_->BtnAddTestForSingleAddress.Click();
  ASSERT_EQ(Seq().GetSequenceTestCount(), 1);
  // The cells follow the file's header order: number, client, mode, type, packet length, delay,
  // duration, cancel time, connections, DSCP and graphics.
  EXPECT_EQ(Seq().Row(1), (TSequenceRow{"1", "PC-LAB3(192.168.1.17)", "UDP:7", "G.711 (20ms)", "249", "20", "60", "5",
                                        "1", "0", "X"}));

  // ICMP, another type, no graphics, a client name longer than a cell holds.
  const std::string longName(120, 'n');
  form_->ComboBoxTestType.SetItemIndex(form_->ComboBoxTestType.IndexOf("G.729 (30ms)"));
  form_->CheckBoxWriteGraphics.SetChecked(false);
  form_->RadioGroupSecMinHour.SetItemIndex(1);
  form_->SpinEditTestLength.SetValue(3);
  // The arguments are client, mode, packet length, delay, connections, DSCP and graphics. The
  // duration is not an argument; it comes from the spin edit and unit, so 3 minutes becomes 180.
  ASSERT_TRUE(form_->AddSequenceTest(longName, 0, 79, 30, 4, 46, form_->CheckBoxWriteGraphics.Checked()));
  // The row shows 42 more than the length passed (79 gives 121, as 207 gives 249 elsewhere). The
  // 120-character client is cut to 100 characters, and no graphics is written as a blank.
  EXPECT_EQ(Seq().Row(2), (TSequenceRow{"2", std::string(100, 'n'), "ICMP", "G.729 (30ms)", "121", "30", "180", "5",
                                        "4", "46", " "}));
  // Mode 2 is the second UDP port and is shown as UDP:1720.
  ASSERT_TRUE(form_->AddSequenceTest("x", 2, 1, 1, 1, 0, true));
  EXPECT_EQ(Seq().Cell(TSequenceColumn::Mode, 3), "UDP:1720");
}

TEST_F(ProfileEditorTest, HoursCountAsSecondsInTheRowAndTheCaptionAddsASecondPerTest) {
  WriteList(1, "10.0.0.1\n");
  form_->ShowModal();
  // The caption is "Profile", the quoted sequence name, the test count, then the total time in
  // seconds and as hh:mm:ss.
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Lab\"  -  0 Tests. Time needed: 0 secs (00:00:00)");
  form_->RadioGroupSecMinHour.SetItemIndex(2);
  form_->SpinEditTestLength.SetValue(2);
  form_->BtnAddTestForSingleAddress.Click();
  EXPECT_EQ(Column(TSequenceColumn::Duration), Strings{"7200"});
  // Two hours is 7200 seconds, plus one second per test: 7201, which reads 02:00:01.
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Lab\"  -  1 Tests. Time needed: 7201 secs (02:00:01)");
}

TEST_F(ProfileEditorTest, EachUnitOfTheTestLengthHasItsRangeAndAValueOutsideMovesIn) {
  struct Step {
    int Unit;
    int Typed;  // set before switching; -1: leave as it is
    int Min, Max, Value;
  };
  // Each step optionally types a length, switches the unit, then checks the range and value. Going
  // from 1000 secs to minutes clamps to 300. Going from 3 hours to seconds raises 3 to the minimum
  // of 10. A value of 12 stays 12 through both hours and minutes.
  const Step steps[] = {
      {1, 1000, 1, 300, 300},  // secs -> mins lowers to the maximum
      {2, -1, 1, 24, 24},      // mins -> hours
      {0, 3, 10, 1000, 10},    // hours -> secs raises a small value to 10
      {2, 12, 1, 24, 12},      // within the range: kept
      {1, -1, 1, 300, 12},
  };
  for (const Step& s : steps) {
    if (s.Typed >= 0) form_->SpinEditTestLength.SetValue(s.Typed);
    form_->RadioGroupSecMinHour.SetItemIndex(s.Unit);
    EXPECT_EQ(form_->SpinEditTestLength.MinValue(), s.Min) << s.Unit;
    EXPECT_EQ(form_->SpinEditTestLength.MaxValue(), s.Max) << s.Unit;
    EXPECT_EQ(form_->SpinEditTestLength.Value(), s.Value) << s.Unit;
  }
  // The last step left minutes selected, so each unit of length counts 60 seconds.
  EXPECT_EQ(form_->TestLengthFactor(), 60);
  EXPECT_EQ(form_->SpinEditTestLength.Increment(), 5);
}

TEST_F(ProfileEditorTest, StoredChoicesReadInTheWindowsOrderKeepALengthInHours) {
  // As the settings file gives them back: every stored control in the window's order.
  const std::map<std::string, std::string> stored = {{"TestLengthSecMinHour", "2"},
                                                     {"TestLength", "2"},
                                                     {"ICMPOrUDP", "0"},
                                                     {"TestType", "5"},
                                                     {"WriteGraphics", "0"},
                                                     {"StartNoOfSimulatedConnections", "10"},
                                                     {"EndNoOfSimulatedConnections", "60"},
                                                     {"StepNoOfSimulatedConnections", "25"}};
  // Counts the stored controls reached. Comparing the count with the map size below shows that
  // every key is used and none is left over.
  int read = 0;
  for (Control* control : form_->Controls()) {
    if (!control->Stored()) continue;
    EXPECT_EQ(control->StorageSection(), "ProfileEditor") << control->Name();
    const auto value = stored.find(control->StorageKey());
    ASSERT_NE(value, stored.end()) << control->StorageKey();
    // Each value is applied in control order. The length only stays 2 if the unit is switched to
    // hours first; in seconds, 2 would be raised to 10.
    EXPECT_TRUE(control->SetValueText(value->second)) << control->Name();
    ++read;
  }
  EXPECT_EQ(read, static_cast<int>(stored.size()));
  EXPECT_EQ(form_->SpinEditTestLength.Value(), 2);
  EXPECT_EQ(form_->TestLengthFactor(), 3600);
  // Stored index 5 picks G.729 (20ms) from the fixture's types.
  EXPECT_EQ(form_->ComboBoxTestType.Text(), "G.729 (20ms)");
  EXPECT_FALSE(form_->CheckBoxWriteGraphics.Checked());
  EXPECT_EQ(form_->SpinEditEndNoOfSimulatedConnections.Value(), 60);
}

TEST_F(ProfileEditorTest, WithoutATestTypeAWarningIsShownAndNothingIsAdded) {
  WriteList(0, "10.0.0.1\n");
  WriteList(2, "10.0.0.2\n");
  form_->ShowModal();
  // Index -1 clears the type choice, which also disables the single-address button.
  form_->ComboBoxTestType.SetItemIndex(-1);
  EXPECT_FALSE(form_->BtnAddTestForSingleAddress.Enabled());
  int delay = 0;
  int length = 0;
  EXPECT_FALSE(form_->GetSelectedTestTypeValues(delay, length));
  EXPECT_EQ(Warnings("Please select a test type first."), 1);
  EXPECT_TRUE(Seq().IsSequenceEmpty());

  // A group does nothing either, and the combined button goes on to every list that
  // has clients (the empty one is not asked about).
  dialogs_.Messages.clear();
  // The ICMP and second-port lists have clients, so each asks for a type and warns once. The first
  // port's missing list causes no dialog, which gives exactly two messages.
  form_->BtnAddTestForAllEchos.Click();
  EXPECT_EQ(Warnings("Please select a test type first."), 2);
  EXPECT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_TRUE(Seq().IsSequenceEmpty());

  // A type without delay gives nothing, without a warning.
  table_->SetCell(2, 0, "0");
  // A type is chosen again so that the zeroed cell, not a missing choice, is what makes the lookup
  // fail. Messages are cleared first so any warning would show.
  form_->ComboBoxTestType.SetItemIndex(0);
  dialogs_.Messages.clear();
  EXPECT_FALSE(form_->GetSelectedTestTypeValues(delay, length));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// --- Groups ---------------------------------------------------------------------------

TEST_F(ProfileEditorTest, TheListsFillTheClientChoiceAndEnableTheirButtons) {
  // The blank line counts as an entry for CountAddressListEntries (4) but is left out of the
  // client choice, which shows the other three sorted.
  WriteList(0, "zeta\r\nAlpha\r\n\r\nbeta\r\n");
  WriteList(2, "10.0.0.2\n");
  form_->ShowModal();
  EXPECT_EQ(form_->RadioGroupICMPOrUDP.Items(), (Strings{"ICMP Ping", "UDP Port 7", "UDP Port 1720"}));
  EXPECT_EQ(form_->BtnAddTestForAllUDPPortNo1Echos.Caption(), "UDP Port 7 echos");
  EXPECT_EQ(form_->BtnAddTestForAllUDPPortNo2Echos.Caption(), "UDP Port 1720 echos");
  // Port No 1's list is missing.
  EXPECT_TRUE(form_->ComboBoxDestIPAddr.Items().empty());
  // Port No 1 is the initial mode and its list is missing, so the choice is empty, the count reads
  // (0) and the single button is off.
  EXPECT_EQ(form_->LblCountAddrList.Caption(), "(0)");
  EXPECT_FALSE(form_->BtnAddTestForSingleAddress.Enabled());
  EXPECT_TRUE(form_->BtnAddTestForAllICMPEchos.Enabled());
  EXPECT_FALSE(form_->BtnAddTestForAllUDPPortNo1Echos.Enabled());
  EXPECT_TRUE(form_->BtnAddTestForAllUDPPortNo2Echos.Enabled());
  EXPECT_TRUE(form_->BtnAddTestForAllEchos.Enabled());

  form_->RadioGroupICMPOrUDP.SetItemIndex(0);
  // Switching to ICMP reloads the choice from list 0 and selects the first client.
  EXPECT_EQ(form_->ComboBoxDestIPAddr.Items(), (Strings{"Alpha", "beta", "zeta"}));
  EXPECT_EQ(form_->ComboBoxDestIPAddr.Text(), "Alpha");
  EXPECT_EQ(form_->LblCountAddrList.Caption(), "(3)");
  EXPECT_TRUE(form_->BtnAddTestForSingleAddress.Enabled());
  EXPECT_EQ(form_->CountAddressListEntries(TFormProfileEditor::kAddressListFiles[0]), 4);
  EXPECT_EQ(form_->CountAddressListEntries("missing.txt"), 0);

  // With every list gone, showing the window again disables all group buttons.
  std::filesystem::remove_all(configDir_);
  form_->Hide();
  form_->ShowModal();
  EXPECT_FALSE(form_->BtnAddTestForAllICMPEchos.Enabled());
  EXPECT_FALSE(form_->BtnAddTestForAllUDPPortNo2Echos.Enabled());
  EXPECT_FALSE(form_->BtnAddTestForAllEchos.Enabled());
}

TEST_F(ProfileEditorTest, IcmpAndUdpEchosAddsEveryListInTurnAnEmptyOneCountingAsDone) {
  // The clients of the first UDP list come out sorted, A-host before b-host, and each one gets the
  // whole series.
  WriteList(1, "b-host\nA-host\n");  // ICMP's list is missing
  WriteList(2, "c-host\n");
  form_->ShowModal();
  // A series of 1 to 2 in steps of 1 gives two tests per client. The next value, 3, is within 100,
  // so no 100 is added.
  SetSeries(1, 2, 1);
  form_->BtnAddTestForAllEchos.Click();
  EXPECT_EQ(Column(TSequenceColumn::Client), (Strings{"A-host", "A-host", "b-host", "b-host", "c-host", "c-host"}));
  EXPECT_EQ(Column(TSequenceColumn::Mode), (Strings{"UDP:7", "UDP:7", "UDP:7", "UDP:7", "UDP:1720", "UDP:1720"}));
  EXPECT_EQ(Column(TSequenceColumn::SimulConnections), (Strings{"1", "2", "1", "2", "1", "2"}));
  EXPECT_EQ(Column(TSequenceColumn::Number), (Strings{"1", "2", "3", "4", "5", "6"}));
  // The choice shows the list added last, and the grid is shown again.
  EXPECT_EQ(form_->RadioGroupICMPOrUDP.ItemIndex(), 2);
  EXPECT_TRUE(form_->StringGridTestSequence.Visible());
  // Seven rows: the header plus six tests.
  EXPECT_EQ(form_->StringGridTestSequence.RowCount(), 7);
  // Six tests at the default 30 seconds each, plus a second per test: 186 seconds, which reads
  // 00:03:06.
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Lab\"  -  6 Tests. Time needed: 186 secs (00:03:06)");
}

TEST_F(ProfileEditorTest, TheThousandAndFirstTestStopsARunningGroupAndTheLaterLists) {
  WriteList(0, "a\nb\nc\n");
  WriteList(1, "d\n");
  form_->ShowModal();
  // This leaves room for exactly two more tests, so the ICMP group fits "a" and "b" and is refused
  // at "c".
  FillUpTo(kMaxSequenceTests - 2);
  form_->BtnAddTestForAllEchos.Click();
  EXPECT_EQ(Seq().GetSequenceTestCount(), kMaxSequenceTests);
  // Test numbers equal row numbers, so the last two rows hold the two clients that still fit.
  EXPECT_EQ(Seq().Cell(TSequenceColumn::Client, kMaxSequenceTests - 1), "a");
  EXPECT_EQ(Seq().Cell(TSequenceColumn::Client, kMaxSequenceTests), "b");
  // One refusal: neither "c" nor port No 1's list was tried after it.
  EXPECT_EQ(Entries(), (std::vector<LogEntry>{{"Prg_Error", "", "Max. 1000 tests per profile possible."}}));
  // The choice stays on ICMP because port No 1's group never ran.
  EXPECT_EQ(form_->RadioGroupICMPOrUDP.ItemIndex(), 0);
  // The grid has the header plus all kMaxSequenceTests rows.
  EXPECT_EQ(form_->StringGridTestSequence.RowCount(), kMaxSequenceTests + 1);
  EXPECT_TRUE(form_->StringGridTestSequence.Visible());
}

// --- The grid and its pop-up menu -------------------------------------------------------

TEST_F(ProfileEditorTest, TheGridShowsTheTableWithTwoLineTitlesHintsAndColours) {
  form_->ShowModal();
  const Grid& g = form_->StringGridTestSequence;
  EXPECT_EQ(form_->Caption(), "Corvameter Profile Editor:");
  EXPECT_EQ(g.Hint(), "Table of tests");
  EXPECT_EQ(g.Cell(0, 0), "#");
  // Grid titles break lines with a newline. The saved file writes the same break as <BR>.
  EXPECT_EQ(g.Cell(4, 0), "Packet\nLength");
  EXPECT_EQ(g.Cell(8, 0), "#Simul.\nConn.");
  EXPECT_EQ(g.Cell(0, 1), "---");
  EXPECT_EQ(TFormProfileEditor::StringGridTestSequenceHeaderHint(5), "Delay in millicesonds between two packets");
  // There are columns 0 to 10, so column 11 has no hint.
  EXPECT_EQ(TFormProfileEditor::StringGridTestSequenceHeaderHint(11), "");
  // A title's column is as wide as its wider line.
  EXPECT_EQ(g.ColWidth(8), form_->Metrics().TextWidth("#Simul."));
  EXPECT_FALSE(form_->StringGridTestSequenceCanEditCell(1, 0));
  // The "---" placeholder row gets no colour.
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(2, 1), DefaultColor);  // the placeholder

  ASSERT_TRUE(form_->AddSequenceTest("10.0.0.1", 0, 100, 20, 60, 0, true));
  ASSERT_TRUE(form_->AddSequenceTest("10.0.0.2", 1, 100, 20, 3, 46, true));
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cell(1, 2), "10.0.0.2");
  // Cell colours follow the values: the ICMP mode, 60 connections and DSCP 46 each have one. The
  // client column keeps the default colour.
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(2, 1), 0x99E5F7u);  // ICMP
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(8, 1), 0xFC0000u);  // 60 connections
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(9, 2), 0xFFFF00u);  // DSCP 46
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(1, 2), DefaultColor);

  // Typed cells go into the table; the grid shows what the table holds.
  EXPECT_TRUE(form_->StringGridTestSequenceCanEditCell(0, 2));
  // The edit goes into the table, and the grid then shows the table's cell.
  form_->StringGridTestSequenceSetEditText(2, 2, "MAC");
  EXPECT_EQ(Seq().Cell(2, 2), "MAC");
  EXPECT_EQ(g.Cell(2, 2), "MAC");
  // The mode colour follows the new text, which differs from the ICMP colour above.
  EXPECT_EQ(form_->StringGridTestSequenceGetCellColor(2, 2), 0xC0E5F7u);

  // A title click sorts the tests: the client with 3 connections comes first.
  form_->StringGridTestSequenceTitleClick(TSequenceColumn::SimulConnections);
  EXPECT_EQ(g.Cell(1, 1), "10.0.0.2");
  EXPECT_EQ(g.Cell(1, 2), "10.0.0.1");
}

// The expected captions and enabled states of the two menu items after a right click on column Col
// of test row 1.
struct PopupCase {
  int Col;
  const char* SetCaption;
  bool SetEnabled;
  const char* IncrementCaption;
  bool IncrementEnabled;
};

// Names each popup case by its column in gtest output.
void PrintTo(const PopupCase& c, std::ostream* os) {
  *os << "column " << c.Col;
}

class PopupCaptions : public ProfileEditorTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupCaptions, AreWordedForTheClickedColumn) {
  const PopupCase& c = GetParam();
  // The test row has mode 1, 12 connections and DSCP 46. Its duration is the default 30 seconds,
  // which the column 6 caption quotes.
  ASSERT_TRUE(form_->AddSequenceTest("PC-LAB3(192.168.1.17)", 1, 207, 20, 12, 46, true));
  // The popup is opened on the given column, row 1.
  form_->PopupMenuGridPopup(c.Col, 1);
  EXPECT_EQ(form_->PopUpMenuItemSetColumn.Caption(), c.SetCaption);
  EXPECT_EQ(form_->PopUpMenuItemSetColumn.Enabled(), c.SetEnabled);
  EXPECT_EQ(form_->PopUpMenuIncrementValue.Caption(), c.IncrementCaption);
  EXPECT_EQ(form_->PopUpMenuIncrementValue.Enabled(), c.IncrementEnabled);
}

// The disabled increment item keeps this wording. Only the connections column rewords and enables
// it.
constexpr const char* kNoIncrement = "Increment value in this column";

INSTANTIATE_TEST_SUITE_P(
    Columns, PopupCaptions,
    ::testing::Values(PopupCase{0, "---", false, kNoIncrement, false},
                      PopupCase{1, "Set Client for all tests to PC-LAB3(192.168.1.17)", true, kNoIncrement, false},
                      PopupCase{2, "---", false, kNoIncrement, false}, PopupCase{5, "---", false, kNoIncrement, false},
                      PopupCase{6, "Set Testlength for all tests to 30 seconds.", true, kNoIncrement, false},
                      PopupCase{7, "---", false, kNoIncrement, false},
                      PopupCase{8, "Set no of simulated connections for all tests to \"12\"", true,
                                "Increment no of simulated connections beginning here.", true},
                      PopupCase{9, "Set value of IP packet DSCP field for all tests to 46.", true, kNoIncrement, false},
                      PopupCase{10, "Use this setting for all tests.", true, kNoIncrement, false}));

TEST_F(ProfileEditorTest, TheMenuOffersNothingOnTheHeaderOrTheEmptySequence) {
  // Row 1 of an empty sequence is the placeholder, so no column can be set from it.
  form_->PopupMenuGridPopup(1, 1);  // the placeholder
  EXPECT_EQ(form_->PopUpMenuItemSetColumn.Caption(), "---");
  EXPECT_FALSE(form_->PopUpMenuItemSetColumn.Enabled());
  ASSERT_TRUE(form_->AddSequenceTest("a", 0, 100, 20, 1, 0, true));
  // Row 0 is the header, so both items are disabled even on a column that would offer them.
  form_->PopupMenuGridPopup(8, 0);
  EXPECT_FALSE(form_->PopUpMenuItemSetColumn.Enabled());
  EXPECT_FALSE(form_->PopUpMenuIncrementValue.Enabled());
  // Clicking disabled items must leave both the test's count and the header title untouched.
  form_->PopUpMenuItemSetColumn.Click();
  form_->PopUpMenuIncrementValue.Click();
  EXPECT_EQ(Seq().Cell(8, 1), "1");
  EXPECT_EQ(Seq().Cell(8, 0), SequenceColumnTitle(8));
}

TEST_F(ProfileEditorTest, IncrementCountsUpBelowTheCellAndSetCopiesItIntoEveryTest) {
  for (const char* connections : {"9", "3", "7", "7", "1"}) {
    ASSERT_TRUE(form_->AddSequenceTest("c", 0, 100, 20, std::stoi(connections), 0, true));
  }
  // The increment starts at row 2, which holds 3. Rows 3 to 5 then count up to 4, 5 and 6, while
  // row 1 keeps 9.
  form_->PopupMenuGridPopup(TSequenceColumn::SimulConnections, 2);
  form_->PopUpMenuIncrementValue.Click();
  EXPECT_EQ(Column(TSequenceColumn::SimulConnections), (Strings{"9", "3", "4", "5", "6"}));
  EXPECT_EQ(form_->StringGridTestSequence.Cell(TSequenceColumn::SimulConnections, 5), "6");

  // Setting the duration of every test tells the caption at once.
  form_->StringGridTestSequenceSetEditText(TSequenceColumn::Duration, 4, "600");
  form_->PopupMenuGridPopup(TSequenceColumn::Duration, 4);
  form_->PopUpMenuItemSetColumn.Click();
  EXPECT_EQ(Column(TSequenceColumn::Duration), Strings(5, "600"));
  // Five tests of 600 seconds plus one second each gives 3005, which reads 00:50:05.
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Lab\"  -  5 Tests. Time needed: 3005 secs (00:50:05)");

  // A count that is no number cannot be counted up: said so, nothing changes.
  form_->StringGridTestSequenceSetEditText(TSequenceColumn::SimulConnections, 1, "many");
  // The increment starts from a cell holding "many". It shows one error and leaves the whole
  // column as it was.
  form_->PopupMenuGridPopup(TSequenceColumn::SimulConnections, 1);
  form_->PopUpMenuIncrementValue.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(Column(TSequenceColumn::SimulConnections), (Strings{"many", "3", "4", "5", "6"}));
}

TEST_F(ProfileEditorTest, ALeftClickOnTheGraphicsCellOfATestSwitchesIt) {
  ASSERT_TRUE(form_->AddSequenceTest("a", 0, 100, 20, 1, 0, true));
  ASSERT_TRUE(form_->AddSequenceTest("b", 0, 100, 20, 1, 0, false));
  // Each left click on a graphics cell switches between "X" and a blank: row 1 goes to blank, row
  // 2 to "X".
  form_->StringGridTestSequenceClick(TSequenceColumn::WriteGraphics, 1);
  form_->StringGridTestSequenceClick(TSequenceColumn::WriteGraphics, 2);
  EXPECT_EQ(Column(TSequenceColumn::WriteGraphics), (Strings{" ", "X"}));
  // Other cells and the header stay as they are; the click prepares the menu.
  form_->StringGridTestSequenceClick(TSequenceColumn::Dscp, 1);
  // Neither a click on another column nor a click on the header row switches anything.
  form_->StringGridTestSequenceClick(TSequenceColumn::WriteGraphics, 0);
  EXPECT_EQ(Column(TSequenceColumn::WriteGraphics), (Strings{" ", "X"}));
  EXPECT_EQ(Seq().Cell(TSequenceColumn::WriteGraphics, 0), SequenceColumnTitle(TSequenceColumn::WriteGraphics));
  // This click switches row 2 back to a blank and also words the menu for the graphics column. Set
  // then copies that blank into row 1.
  form_->StringGridTestSequenceClick(TSequenceColumn::WriteGraphics, 2);
  EXPECT_EQ(form_->PopUpMenuItemSetColumn.Caption(), "Use this setting for all tests.");
  form_->PopUpMenuItemSetColumn.Click();
  EXPECT_EQ(Column(TSequenceColumn::WriteGraphics), (Strings{" ", " "}));
}

// --- The buttons below the grid ----------------------------------------------------------

TEST_F(ProfileEditorTest, OkSavesUnderTheSequenceNameAndCloses) {
  form_->ShowModal();
  ASSERT_TRUE(form_->AddSequenceTest("PC-LAB3(192.168.1.17)", 1, 207, 20, 1, 0, true));
  form_->BtnOk.Click();
  EXPECT_FALSE(form_->Visible());
  const std::string text = ReadFile(profilesDir_ + "Lab.nts");
  // The header line names the eleven columns joined by '|', with <BR> where the grid has line
  // breaks, and ends with CRLF.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "#|Client Address|Mode|Test-Type|Packet<BR>Length|Delay<BR>in msec|"
            "Duration<BR>in secs|Cancel<BR>Time|#Simul.<BR>Conn.|DSCP|Write<BR>"
            "Graphics");
  EXPECT_NE(text.find("\r\n1|PC-LAB3(192.168.1.17)|UDP:7|G.711 (20ms)|249|20|30|5|1|0|X\r\n"), std::string::npos)
      << text;
  // OK hands the sequence name to the runner through the host.
  EXPECT_EQ(host_->RunnerSequenceName(), "Lab");
  // OK saves under the known name without asking for a file.
  EXPECT_TRUE(dialogs_.FileDialogs.empty());
}

TEST_F(ProfileEditorTest, OkOnAnEmptySequenceWritesTheHeaderAndShowsTheEmptySequenceAgain) {
  form_->ShowModal();
  form_->BtnOk.Click();
  EXPECT_FALSE(form_->Visible());
  const std::string text = ReadFile(profilesDir_ + "Lab.nts");
  // The only CRLF is the last two characters, so the file holds nothing but the header.
  EXPECT_EQ(text.find("\r\n"), text.size() - 2) << text;  // the header line only
  EXPECT_TRUE(Seq().IsSequenceEmpty());
  // After saving an empty sequence, the placeholder row is shown again.
  EXPECT_EQ(form_->StringGridTestSequence.Cell(0, 1), "---");
}

TEST_F(ProfileEditorTest, OkKeepsTheWindowAndTheTestsWhenTheSaveFails) {
  form_->ShowModal();
  ASSERT_TRUE(form_->AddSequenceTest("kept", 0, 100, 20, 1, 0, true));
  // A folder at the file's path makes the save fail. The window stays open, an error is shown and
  // the tests are kept.
  std::filesystem::create_directory(profilesDir_ + "Lab.nts");  // a folder in the file's place
  form_->BtnOk.Click();
  EXPECT_TRUE(form_->Visible());
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Icon, MsgIcon::Error);
  EXPECT_EQ(Column(TSequenceColumn::Client), Strings{"kept"});
}

TEST_F(ProfileEditorTest, SaveAsWritesTheFileAndRenamesOkThenOnlyHandsTheNameToTheRunner) {
  form_->ShowModal();
  ASSERT_TRUE(form_->AddSequenceTest("a", 0, 100, 20, 1, 0, true));
  // The queued answer plays the file dialog's choice. Its .txt ending is swapped for .nts when
  // saving.
  dialogs_.FileAnswers.push_back(profilesDir_ + "Night.txt");
  form_->BtnSaveProfileAs.Click();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.FileDialogs[0].InitialDir, profilesDir_);
  EXPECT_EQ(dialogs_.FileDialogs[0].Filter, "Corvameter Test-Sequence Files|*.nts");
  EXPECT_FALSE(std::filesystem::exists(profilesDir_ + "Night.txt"));
  const std::string saved = ReadFile(profilesDir_ + "Night.nts");
  EXPECT_NE(saved.find("\r\n1|a|ICMP|"), std::string::npos) << saved;
  EXPECT_EQ(form_->SaveAsName(), profilesDir_ + "Night.nts");
  // The sequence name is taken from the saved file's stem, so the caption now says "Night".
  EXPECT_EQ(form_->SequenceName(), "Night");
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Night\"  -  1 Tests. Time needed: 31 secs (00:00:31)");
  // Save as alone does not tell the runner; it still has "Lab".
  EXPECT_EQ(host_->RunnerSequenceName(), "Lab");

  // OK after a save as does not save again: the later test is not written anywhere.
  ASSERT_TRUE(form_->AddSequenceTest("b", 0, 100, 20, 1, 0, true));
  form_->BtnOk.Click();
  EXPECT_FALSE(form_->Visible());
  // OK after a Save as only hands "Night" to the runner. The file keeps the single test written by
  // Save as, and Lab.nts is never written.
  EXPECT_EQ(host_->RunnerSequenceName(), "Night");
  EXPECT_EQ(ReadFile(profilesDir_ + "Night.nts"), saved);
  EXPECT_FALSE(std::filesystem::exists(profilesDir_ + "Lab.nts"));

  // The next opening forgets the save as: OK saves again, under the name it now has.
  form_->ShowModal();
  // Opening the window again clears the Save as name, so this OK writes Night.nts again, now with
  // test "b".
  EXPECT_EQ(form_->SaveAsName(), "");
  form_->BtnOk.Click();
  EXPECT_NE(ReadFile(profilesDir_ + "Night.nts").find("\r\n2|b|ICMP|"), std::string::npos);
}

TEST_F(ProfileEditorTest, ACancelledSaveAsChangesNothing) {
  form_->ShowModal();
  // With no answer queued, the dialog returns as cancelled, so neither name changes and no file is
  // written.
  form_->BtnSaveProfileAs.Click();  // no answer: cancelled
  EXPECT_EQ(form_->SaveAsName(), "");
  EXPECT_EQ(form_->SequenceName(), "Lab");
  EXPECT_TRUE(std::filesystem::is_empty(profilesDir_));
}

TEST_F(ProfileEditorTest, LoadFillsTheTableAndRenamesTheRunnersSequenceOnly) {
  // The stored file has the same header and '|' layout as a saved file, with two tests.
  WriteFile(profilesDir_ + "Stored.nts",
            "#|Client Address|Mode|Test-Type|Packet<BR>Length|Delay<BR>in msec|Duration<BR>in secs|Cancel<BR>Time|"
            "#Simul.<BR>Conn.|DSCP|Write<BR>Graphics\r\n"
            "1|PC-LAB3(192.168.1.17)|UDP:7|G.711 (20ms)|249|20|60|5|1|0|X\r\n"
            "2|10.0.0.5|ICMP|G.729 (20ms)|109|20|60|5|2|0| \r\n");
  form_->ShowModal();
  dialogs_.FileAnswers.push_back(profilesDir_ + "Stored.nts");
  form_->BtnLoadProfile.Click();
  ASSERT_EQ(dialogs_.FileDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.FileDialogs[0].InitialDir, profilesDir_);
  EXPECT_EQ(dialogs_.FileDialogs[0].Filter, "Corvameter Test-Sequence Files|*.nts");
  EXPECT_EQ(Column(TSequenceColumn::Client), (Strings{"PC-LAB3(192.168.1.17)", "10.0.0.5"}));
  EXPECT_EQ(form_->StringGridTestSequence.Cell(1, 2), "10.0.0.5");
  // Load hands the file's stem to the runner but leaves the editor's own sequence name as "Lab".
  EXPECT_EQ(host_->RunnerSequenceName(), "Stored");
  EXPECT_EQ(form_->SequenceName(), "Lab");

  // A name without a file empties the table.
  dialogs_.FileAnswers.push_back(profilesDir_ + "Fresh.nts");
  form_->BtnLoadProfile.Click();
  EXPECT_TRUE(Seq().IsSequenceEmpty());
  EXPECT_EQ(host_->RunnerSequenceName(), "Fresh");
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(ProfileEditorTest, ADamagedFileIsShownAndLeavesTableAndRunnerAsTheyWere) {
  form_->ShowModal();
  ASSERT_TRUE(form_->AddSequenceTest("kept", 0, 100, 20, 1, 0, true));
  // The header opens a quote that never closes. Loading fails with one error, and the table and
  // runner keep what they had.
  WriteFile(profilesDir_ + "Broken.nts", "#|\"open quote\r\n1|a\r\n");
  dialogs_.FileAnswers.push_back(profilesDir_ + "Broken.nts");
  form_->BtnLoadProfile.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(Column(TSequenceColumn::Client), Strings{"kept"});
  EXPECT_EQ(host_->RunnerSequenceName(), "Lab");
}

TEST_F(ProfileEditorTest, CancelClosesWithoutSavingAndClearDeletesTheWholeSequence) {
  form_->ShowModal();
  ASSERT_TRUE(form_->AddSequenceTest("a", 0, 100, 20, 1, 0, true));
  form_->BtnCancel.Click();
  EXPECT_FALSE(form_->Visible());
  // Cancel writes nothing: the Profiles folder stays empty, but the test remains in memory for the
  // next opening.
  EXPECT_TRUE(std::filesystem::is_empty(profilesDir_));
  EXPECT_EQ(Seq().GetSequenceTestCount(), 1);  // kept in memory

  form_->ShowModal();
  form_->BtnClear.Click();
  EXPECT_TRUE(Seq().IsSequenceEmpty());
  // After Clear, the grid has only the header and the placeholder.
  EXPECT_EQ(form_->StringGridTestSequence.RowCount(), 2);
  EXPECT_EQ(form_->PanelSequenceCaption.Caption(), "Profile \"Lab\"  -  0 Tests. Time needed: 0 secs (00:00:00)");
}

// --- The test types ------------------------------------------------------------------

TEST_F(ProfileEditorTest, EditTestTypesOpensTheirEditorAndItsOkRenewsTheChoice) {
  form_->ShowModal();
  form_->ComboBoxTestType.SetItemIndex(form_->ComboBoxTestType.IndexOf("G.729 (20ms)"));
  form_->BtnEditTestTypes.Click();
  EXPECT_TRUE(typeEditor_->Visible());
  typeEditor_->BtnAddNewTestType.Click();
  // The new type's row is 11 in the type grid, and its name is typed into column 0.
  typeEditor_->StringGridTestTypesSetEditText(0, 11, "Video");
  typeEditor_->BtnOk.Click();
  EXPECT_EQ(form_->ComboBoxTestType.Items().back(), "Video");
  // Renewing the choice keeps the selected type by name while the new type is appended at the end.
  EXPECT_EQ(form_->ComboBoxTestType.Text(), "G.729 (20ms)");  // the choice stays

  // A choice whose type is gone falls back to the first.
  WriteFile(path_, Header() + "Only,100,20,10,0,0,0\r\n");
  table_->LoadTestTypes();
  EXPECT_EQ(form_->ComboBoxTestType.Items(), Strings{"Only"});
  EXPECT_EQ(form_->ComboBoxTestType.Text(), "Only");
}

TEST_F(ProfileEditorTest, HelpOpensTheEditorsPlaceInTheHelpFile) {
  std::vector<std::string> anchors;
  // The opener records anchors instead of opening help. It is reset afterwards so later tests use
  // the default again.
  SetHelpOpener([&anchors](const std::string& anchor) { anchors.push_back(anchor); });
  form_->BtnHelp.Click();
  SetHelpOpener({});
  EXPECT_EQ(anchors, std::vector<std::string>{"#ModifyTestSequence"});
}

}  // namespace
}  // namespace corv::testing
