// The test-type editor: the grid over the table with its header, hints and light-red
// limit cells; typing into the grid; the buttons Add, OK, Cancel (with the question
// answered either way, and without it) and Help.
#include "sequences/form_test_type_edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/help.h"
#include "test_types_fixture.h"

namespace corv::testing {
namespace {

// Each test starts from the golden decimal-comma file loaded into the table, with the editor built
// over that table and shown; the subscription collects the rows that grid value changes report,
// which is how scrolling to a row is observed.
class FormTestTypeEditTest : public TestTypesTest {
 protected:
  void SetUp() override {
    TestTypesTest::SetUp();
    WriteFile(path_, Golden("decimal_comma/TEST_TYPES.CSV"));
    table_->LoadTestTypes();
    form_ = std::make_unique<TFormTestTypeEdit>(services_, *table_);
    subscription_ = form_->Subscribe([this](Control* c, ControlChange change, int row) {
      if (c == &form_->StringGridTestTypes && change == ControlChange::Value) scrolledTo_.push_back(row);
    });
    form_->ShowModal();  // without a view: shown, and the test closes it
  }
  // The subscription is removed before the form is destroyed, because the callback captures this
  // and dereferences form_.
  void TearDown() override {
    form_->Unsubscribe(subscription_);
    form_.reset();
    TestTypesTest::TearDown();
  }
  const Grid& G() const { return form_->StringGridTestTypes; }
  // Collects one grid row left to right across all columns; row 0 is the header.
  std::vector<std::string> GridRow(int row) const {
    std::vector<std::string> cells;
    for (int c = 0; c < G().ColCount(); ++c) cells.push_back(G().Cell(c, row));
    return cells;
  }

  std::unique_ptr<TFormTestTypeEdit> form_;
  int subscription_ = 0;
  std::vector<int> scrolledTo_;
};

// The grid has one header row above the table's four types (RowCount 5), and the second type's
// name, which contains a comma, shows as a single cell.
TEST_F(FormTestTypeEditTest, TheGridShowsTheTableUnderItsHeaderWithHintsAndLimitColours) {
  EXPECT_EQ(form_->Caption(), "Edit test types:");
  EXPECT_TRUE(form_->Visible());
  EXPECT_EQ(form_->BtnAddNewTestType.Caption(), "Add new Testtype");
  EXPECT_EQ(form_->BtnAddNewTestType.Hint(), "Add a new test type at the end of the table");
  EXPECT_EQ(form_->BtnHelp.Caption(), "&Help");
  ASSERT_EQ(G().RowCount(), 5);
  EXPECT_EQ(GridRow(0),
            (std::vector<std::string>{"Test-Name", "Packet Length", "Delay", "Max. Gap for pseudo loss",
                                      "Limit Avg. Delay (msec)", "Limit Avg. Jitter (msec)", "Limit Loss (%)"}));
  EXPECT_EQ(GridRow(2), (std::vector<std::string>{"Büro, 2. Stock", "300", "40", "30", "150", "80", "1.25"}));
  EXPECT_EQ(TFormTestTypeEdit::StringGridTestTypesHeaderHint(3),
            "Delay x for counting pseudo packet loss. \rIf a packet arrives more than x milliseconds too late the "
            "pseudo loss packet counter is incremented.");
  EXPECT_EQ(TFormTestTypeEdit::StringGridTestTypesHeaderHint(6),
            "The maximum value for the percentage of packet loss (real + pseudo loss) before a test of this type is "
            "marked as failed in the test results.");
  // Columns fit their widest text, the header's included.
  EXPECT_EQ(G().ColWidth(3), form_->Metrics().TextWidth("Max. Gap for pseudo loss"));

  // Light red: limit cells of data rows that hold a value, zeros too; nothing else.
  table_->SetCell(5, 3, "");
  // The header row is never coloured; in data row 1 only columns 4 to 6, the limit columns, are.
  for (int col = 0; col < 7; ++col) {
    EXPECT_EQ(form_->StringGridTestTypesGetCellColor(col, 0), DefaultColor) << col;
    EXPECT_EQ(form_->StringGridTestTypesGetCellColor(col, 1), col >= 4 ? 0xFF8B89u : DefaultColor) << col;
  }
  // Grid row 4 is table row 3, one below because of the header: the cell holding "0" is coloured,
  // while the one emptied through table_->SetCell(5, 3, "") is not.
  EXPECT_EQ(form_->StringGridTestTypesGetCellColor(4, 4), 0xFF8B89u);  // "0"
  EXPECT_EQ(form_->StringGridTestTypesGetCellColor(5, 4), DefaultColor);
  EXPECT_EQ(G().Cell(5, 4), "");
}

// Only data cells can be edited: the header row 0 and row 5, past the last type, are refused.
TEST_F(FormTestTypeEditTest, TypedCellsGoIntoTheTableAtOnceWithoutMarkingItModified) {
  EXPECT_TRUE(form_->StringGridTestTypesCanEditCell(0, 1));
  EXPECT_TRUE(form_->StringGridTestTypesCanEditCell(6, 4));
  EXPECT_FALSE(form_->StringGridTestTypesCanEditCell(0, 0));  // the header
  EXPECT_FALSE(form_->StringGridTestTypesCanEditCell(0, 5));
  // Grid row 3 is the third type, and the look-up by "video" finds "Video", so names are matched
  // regardless of case.
  form_->StringGridTestTypesSetEditText(1, 3, "1200");
  EXPECT_EQ(table_->GetTestTypePacketLength("video"), 1200);
  EXPECT_EQ(G().Cell(1, 3), "1200");
  EXPECT_FALSE(table_->Modified());

  // A look-up that repairs a limit shows in the grid.
  form_->StringGridTestTypesSetEditText(6, 3, "");
  table_->CheckLossLimit("Video", 1);
  EXPECT_EQ(G().Cell(6, 3), "2.5");
  EXPECT_TRUE(table_->Modified());
}

// Add appends one row of default values, reports row 5 as the scroll target and sets Modified; the
// table then holds five types, one fewer than the grid's rows.
TEST_F(FormTestTypeEditTest, AddAppendsARowScrollsToItAndMarksTheTableModified) {
  form_->BtnAddNewTestType.Click();
  ASSERT_EQ(G().RowCount(), 6);
  EXPECT_EQ(GridRow(5), (std::vector<std::string>{"", "100", "100", "0", "0", "0", "0"}));
  EXPECT_EQ(scrolledTo_, std::vector<int>{5});
  EXPECT_TRUE(table_->Modified());
  EXPECT_EQ(table_->RowCount(), 5);
}

// An empty file still leaves two grid rows, the second being the "---" placeholder; Add fills that
// row rather than appending, so the count stays 2.
TEST_F(FormTestTypeEditTest, AddOnAnEmptyTableFillsThePlaceholder) {
  WriteFile(path_, "");
  table_->LoadTestTypes();
  ASSERT_EQ(G().RowCount(), 2);
  EXPECT_EQ(G().Cell(0, 1), "---");
  form_->BtnAddNewTestType.Click();
  ASSERT_EQ(G().RowCount(), 2);
  EXPECT_EQ(GridRow(1), (std::vector<std::string>{"", "100", "100", "0", "0", "0", "0"}));
  EXPECT_FALSE(table_->IsEmpty());
}

// OK corrects values without any message before saving: packet length 2000 for G.711 is written as
// 1514, 40 for Fax as 60, "1.500" as 1500, while the loss limit "3,75" is saved quoted as typed.
TEST_F(FormTestTypeEditTest, OkValidatesSavesLoadsAgainAndCloses) {
  struct Names final : TTestTypeNamesListener {
    void TestTypeNamesChanged(const std::vector<std::string>& names) override { Last = names; }
    std::vector<std::string> Last;
  } names;
  table_->AddNamesListener(&names);
  form_->BtnAddNewTestType.Click();
  form_->StringGridTestTypesSetEditText(0, 5, "Fax");
  form_->StringGridTestTypesSetEditText(1, 5, "40");
  form_->StringGridTestTypesSetEditText(1, 1, "2000");
  form_->StringGridTestTypesSetEditText(1, 2, "1.500");
  form_->StringGridTestTypesSetEditText(6, 2, "3,75");

  form_->BtnOk.Click();
  EXPECT_FALSE(form_->Visible());
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(ReadFile(path_), Header() +
                                 "G.711 (20ms),1514,20,14,160,100,2.5\r\n"
                                 "\"Büro, 2. Stock\",1500,40,30,150,80,\"3,75\"\r\n"
                                 "Video,1400,10,5,50,20,0.1\r\n"
                                 "No limits,100,100,0,0,0,0\r\n"
                                 "Fax,60,100,0,0,0,0\r\n");
  // After the save the file is loaded again, and the names listener receives all five names in
  // file order.
  EXPECT_EQ(names.Last, (std::vector<std::string>{"G.711 (20ms)", "Büro, 2. Stock", "Video", "No limits", "Fax"}));
  // Loaded again: the loss limit typed with a comma is written in the locale's form.
  EXPECT_EQ(GridRow(2), (std::vector<std::string>{"Büro, 2. Stock", "1500", "40", "30", "150", "80", "3.75"}));
  EXPECT_EQ(GridRow(5), (std::vector<std::string>{"Fax", "60", "100", "0", "0", "0", "0"}));
  table_->RemoveNamesListener(&names);
}

// A directory in place of the file makes the save fail: an error message appears, the window stays
// open and the typed cell keeps its text.
TEST_F(FormTestTypeEditTest, OkKeepsTheWindowAndTheEditsWhenTheSaveFails) {
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  form_->StringGridTestTypesSetEditText(0, 1, "Kept");
  form_->BtnOk.Click();
  EXPECT_TRUE(form_->Visible());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(G().Cell(0, 1), "Kept");
}

// A typed cell alone leaves Modified false, so Cancel asks nothing and leaves the file untouched,
// while the table keeps 999 in memory.
TEST_F(FormTestTypeEditTest, CancelWithoutChangesClosesAndKeepsTypedCellsForThisRun) {
  const std::string before = ReadFile(path_);
  form_->StringGridTestTypesSetEditText(1, 1, "999");
  form_->BtnCancel.Click();
  EXPECT_FALSE(form_->Visible());
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(ReadFile(path_), before);
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms)"), 999);
}

// Add sets Modified, so Cancel asks; Yes reloads the file, which brings back 207 and the five grid
// rows.
TEST_F(FormTestTypeEditTest, CancelAfterChangesAnsweredYesLoadsTheFileAgain) {
  const std::string before = ReadFile(path_);
  form_->BtnAddNewTestType.Click();
  form_->StringGridTestTypesSetEditText(1, 1, "999");
  dialogs_.Answers.push_back(MsgResult::Yes);
  form_->BtnCancel.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Discard changes ?");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Confirmation);
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(table_->GetTestTypePacketLength("G.711 (20ms)"), 207);
  EXPECT_EQ(G().RowCount(), 5);
  EXPECT_EQ(ReadFile(path_), before);
}

// No saves the table as it is, without OK's corrections, so the packet length 40 stays 40 in the
// file.
TEST_F(FormTestTypeEditTest, CancelAfterChangesAnsweredNoSavesTheTableAsItIs) {
  form_->BtnAddNewTestType.Click();
  form_->StringGridTestTypesSetEditText(0, 5, "New");
  form_->StringGridTestTypesSetEditText(1, 5, "40");  // not validated on this way
  dialogs_.Answers.push_back(MsgResult::No);
  form_->BtnCancel.Click();
  EXPECT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_FALSE(form_->Visible());
  const std::string text = ReadFile(path_);
  EXPECT_NE(text.find("\r\nNew,40,100,0,0,0,0\r\n"), std::string::npos) << text;
  EXPECT_EQ(G().RowCount(), 6);
}

// The help opener is swapped for a recorder and reset to empty afterwards, so one click opens
// exactly the "#TestTypeEdit" anchor.
TEST_F(FormTestTypeEditTest, HelpOpensTheWindowsPlaceInTheHelpFile) {
  std::vector<std::string> anchors;
  SetHelpOpener([&anchors](const std::string& anchor) { anchors.push_back(anchor); });
  form_->BtnHelp.Click();
  SetHelpOpener({});
  EXPECT_EQ(anchors, std::vector<std::string>{"#TestTypeEdit"});
}

}  // namespace
}  // namespace corv::testing
