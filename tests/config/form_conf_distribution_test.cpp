// The class borders typed into the configuration window's distribution grid: what a
// cell takes, what it refuses, and that OK keeps and Cancel undoes an edit.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "config/distribution_classes.h"
#include "config/form_conf.h"
#include "config/settings.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Surrounding blanks are trimmed, and empty or blank text means border 0, that is, none. Leading
// zeros are accepted. Signs, fractions, units, inner blanks, non-ASCII digits and values above
// 65535 give no value.
TEST(DistributionBorderText, OnlyWholeNumbersUpTo65535AreBorders) {
  const struct {
    const char* Text;
    std::optional<uint16_t> Border;
  } cases[] = {
      {"", 0},
      {"   ", 0},  // an empty cell: no border
      {"0", 0},
      {"75", 75},
      {" 75\t", 75},
      {"007", 7},
      {"65535", 65535},
      {"65536", std::nullopt},
      {"99999999999999999999999", std::nullopt},  // must not wrap round to a small number
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"5.0", std::nullopt},
      {"12ms", std::nullopt},
      {"1 2", std::nullopt},
      {"abc", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
  };
  for (const auto& c : cases) {
    // The text is printed in quotes, so a failing blank case is visible.
    EXPECT_EQ(TDistributionClasses::ParseBorder(c.Text), c.Border) << '"' << c.Text << '"';
  }
}

// Opens the configuration window and counts each OnDistributionChanged call in redraws_.
class DistributionGridTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    OpenConf();
    conf_->OnDistributionChanged = [this] { ++redraws_; };
  }
  void TearDown() override {
    // The window is destroyed before the base fixture's teardown.
    conf_.reset();
    ConfiguredWindowTest::TearDown();
  }
  const std::string& Cell(int col, int row) const { return conf_->StringGridConfigDistributionGraphics.Cell(col, row); }
  // Sends text through the grid's validate handler; true means the text was taken.
  bool Type(int col, int row, const std::string& text) {
    return conf_->StringGridConfigDistributionGraphicsCellValidate(col, row, text);
  }
  // Loads the settings file as written, with a failed load reported as a test failure.
  IniFile ReadBack() const {
    IniFile ini(settings_.SettingsFile());
    EXPECT_TRUE(ini.Load());
    return ini;
  }

  int redraws_ = 0;
};

// Only columns 1 (delay) and 3 (jitter) of rows 1 to 19 are editable. Row 0, row 20, the other
// columns and negative indexes are not.
TEST_F(DistributionGridTest, OnlyTheBorderCellsOfTheClassRowsCanBeEdited) {
  const struct {
    int Col, Row;
    bool Editable;
  } cases[] = {{1, 1, true},  {3, 1, true},  {1, 19, true}, {3, 19, true},  {0, 5, false}, {2, 5, false},
               {4, 5, false}, {1, 0, false}, {3, 0, false}, {1, 20, false}, {5, 5, false}, {-1, 5, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(conf_->StringGridConfigDistributionGraphicsCanEditCell(c.Col, c.Row), c.Editable)
        << c.Col << "," << c.Row;
    if (!c.Editable) {
      const std::string before = Cell(c.Col, c.Row);
      // Typing into a locked cell is refused silently: no message, no redraw, the cell unchanged.
      EXPECT_FALSE(Type(c.Col, c.Row, "42")) << c.Col << "," << c.Row;
      EXPECT_EQ(Cell(c.Col, c.Row), before);
    }
  }
  EXPECT_EQ(classes_.DelayColors[5], TDistributionClasses().DelayColors[5]);
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(redraws_, 0);
}

TEST_F(DistributionGridTest, AnEditedCellBecomesTheBorderOfItsClass) {
  const struct {
    int Col, Row;
    const char* Text;
    uint16_t Border;
    const char* Shown;  // the cell afterwards
  } cases[] = {
      {1, 11, "60", 60, "60"},  // the empty delay class gets a border
      {1, 5, " 033 ", 33, "33"}, {1, 19, "65535", 65535, "65535"},
      {3, 10, "", 0, ""},  // emptied: no border
      {3, 4, "0", 0, ""},        {3, 1, "2", 2, "2"},
  };
  // Each accepted edit redraws exactly once. A border of 0 shows as an empty cell, and " 033 "
  // shows as "33".
  for (const auto& c : cases) {
    const int redraws = redraws_;
    EXPECT_TRUE(Type(c.Col, c.Row, c.Text)) << c.Text;
    // Column 1 edits the delay borders and column 3 the jitter borders, indexed by row.
    EXPECT_EQ((c.Col == 1 ? classes_.DelayBorders : classes_.JitterBorders)[c.Row], c.Border) << c.Text;
    EXPECT_EQ(Cell(c.Col, c.Row), c.Shown) << c.Text;
    EXPECT_EQ(redraws_, redraws + 1) << c.Text;
  }
  EXPECT_TRUE(dialogs_.Messages.empty());
  // The other column of an edited row is untouched, and the receiver's look-up sees the edit.
  EXPECT_EQ(classes_.JitterBorders[5], 5);
  EXPECT_EQ(classes_.DelayBorders[10], 125);
  // The preview labels the odd classes with their delay borders.
  const auto slices = conf_->PreviewSlices();
  ASSERT_EQ(slices.size(), 10u);
  EXPECT_EQ(slices[2].Label, "< 33ms");
  EXPECT_EQ(slices[5].Label, "< 60ms");
  EXPECT_EQ(slices[9].Label, "< 65535ms");
}

TEST_F(DistributionGridTest, TextThatIsNoBorderIsRefusedAndTheCellKeepsItsBorder) {
  // Only the first 40 characters of this text appear in the message, followed by "...".
  const std::string pasted(100, 'x');
  const struct {
    int Col, Row;
    const char* Text;
    const char* Message;
    const char* Shown;
  } cases[] = {
      {1, 5, "abc",
       "Row 5, delay border: \"abc\" is not a whole number of milliseconds from 0 to 65535.\n"
       "The border stays 30.",
       "30"},
      {3, 7, "70000",
       "Row 7, jitter border: \"70000\" is not a whole number of milliseconds from 0 to 65535.\n"
       "The border stays 10.",
       "10"},
      {1, 11, "-1",
       "Row 11, delay border: \"-1\" is not a whole number of milliseconds from 0 to 65535.\n"
       "The border stays empty.",
       ""},
      {3, 2, "2.5",
       "Row 2, jitter border: \"2.5\" is not a whole number of milliseconds from 0 to 65535.\n"
       "The border stays 2.",
       "2"},
      // A pasted paragraph is named by its start only.
      {1, 1, pasted.c_str(),
       "Row 1, delay border: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a whole number of milliseconds "
       "from 0 "
       "to 65535.\nThe border stays 5.",
       "5"},
  };
  const TDistributionClasses defaults;
  for (const auto& c : cases) {
    // Each refusal must raise exactly one error message.
    dialogs_.Messages.clear();
    EXPECT_FALSE(Type(c.Col, c.Row, c.Text)) << c.Text;
    ASSERT_EQ(dialogs_.Messages.size(), 1u) << c.Text;
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    EXPECT_EQ(dialogs_.Messages[0].Text, c.Message);
    EXPECT_EQ(Cell(c.Col, c.Row), c.Shown) << c.Text;
  }
  // After the refusals both border arrays are still the defaults, and nothing was redrawn.
  EXPECT_EQ(classes_.DelayBorders, defaults.DelayBorders);
  EXPECT_EQ(classes_.JitterBorders, defaults.JitterBorders);
  EXPECT_EQ(redraws_, 0);

  // A refused text after an edit keeps the edited border, not the default.
  ASSERT_TRUE(Type(1, 5, "35"));
  dialogs_.Messages.clear();
  EXPECT_FALSE(Type(1, 5, "35 ms"));
  EXPECT_EQ(classes_.DelayBorders[5], 35);
  EXPECT_EQ(Cell(1, 5), "35");
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("The border stays 35."), std::string::npos);
}

// The refused "x" leaves jitter row 19 at its default 150, which is what OK writes.
TEST_F(DistributionGridTest, OkWritesTheEditedBordersAndALaterLoadReadsThem) {
  ASSERT_TRUE(Type(1, 11, "130"));
  ASSERT_TRUE(Type(3, 18, "111"));
  ASSERT_FALSE(Type(3, 19, "x"));
  conf_->Show();
  conf_->BtnOk.Click();
  ASSERT_FALSE(conf_->Visible());
  IniFile ini = ReadBack();
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "DelayPocketMax11", -1), 130);
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "JitterPocketMax18", -1), 111);
  EXPECT_EQ(ini.ReadInteger("Distribution Graph", "JitterPocketMax19", -1), 150);

  // The next start: default classes, then the file.
  classes_ = TDistributionClasses();
  conf_->FillDistributionGrid();
  ASSERT_TRUE(settings_.LoadSettings().Ok);
  EXPECT_EQ(classes_.DelayBorders[11], 130);
  EXPECT_EQ(classes_.JitterBorders[18], 111);
  EXPECT_EQ(Cell(1, 11), "130");
  EXPECT_EQ(Cell(3, 18), "111");
}

TEST_F(DistributionGridTest, CancelReturnsTheBordersToTheFile) {
  // The file sets delay row 6 and a jitter colour; every other border keeps its default.
  WriteFile(settings_.SettingsFile(), "[Distribution Graph]\nDelayPocketMax6=33\nJitterColor4=255\n");
  ASSERT_TRUE(settings_.LoadSettings().Ok);
  conf_->Show();
  ASSERT_TRUE(Type(1, 6, "44"));
  ASSERT_TRUE(Type(1, 11, "60"));  // empty in the file's state: the file holds 0 for it
  ASSERT_TRUE(Type(3, 2, ""));
  // Cancel goes back to the loaded state: 33 from the file, 0 for the row the file leaves empty,
  // and the default 2 for jitter row 2.
  conf_->BtnCancel.Click();
  EXPECT_FALSE(conf_->Visible());
  EXPECT_EQ(classes_.DelayBorders[6], 33);
  EXPECT_EQ(classes_.DelayBorders[11], 0);
  EXPECT_EQ(classes_.JitterBorders[2], 2);
  EXPECT_EQ(classes_.JitterColors[4], 255u);
  EXPECT_EQ(Cell(1, 6), "33");
  EXPECT_EQ(Cell(1, 11), "");
  EXPECT_EQ(Cell(3, 2), "2");

  // A border emptied and saved stays empty when a later edit is cancelled.
  conf_->Show();
  ASSERT_TRUE(Type(1, 5, ""));
  conf_->BtnOk.Click();
  ASSERT_FALSE(conf_->Visible());
  conf_->Show();
  ASSERT_TRUE(Type(1, 5, "40"));
  conf_->BtnCancel.Click();
  EXPECT_EQ(classes_.DelayBorders[5], 0);
  EXPECT_EQ(Cell(1, 5), "");
}

}  // namespace
}  // namespace corv::testing
