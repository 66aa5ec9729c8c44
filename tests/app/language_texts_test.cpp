/*
 * Checks that loading a language file fills the vocabulary. Texts are cut to each key's capacity,
 * keys match regardless of case and trailing blanks, and keys the file lacks keep their built-in
 * German texts. The toolkit's own captions follow the file's exact name, and a missing file is
 * reported and a second folder tried. Before each test the fixture clears the global language
 * settings and points the language folder at the test's temporary directory. Afterwards it resets
 * the toolkit language and the settings, since every test shares both.
 */
#include "app/language_texts.h"

#include <gtest/gtest.h>

#include "common/toolkit_texts.h"
#include "common/vocabulary.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class LanguageTextsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Language() = LanguageSettings{};
    Language().LanguageDir = dir_.string() + "/";
    SelectToolkitLanguage(0);
  }
  void TearDown() override {
    SelectToolkitLanguage(1);
    Language() = LanguageSettings{};
    ServicesTest::TearDown();
  }
};

TEST_F(LanguageTextsTest, LoadsKeysCutsToCapacityKeepsMissingOnes) {
  // The file uses CRLF line ends and a lower-case key, "cmtsunday2", which still loads.
  WriteFile(Language().LanguageDir + "ENG.INI",
            "[Common]\r\nCmtError=An error of many words\r\nCmtNotFound=not found.\r\ncmtsunday2=Sunday\r\n"
            "CmtStarted=started\r\n[NETWORK]\r\nCmtIPAddress=IP address\r\n");
  Language().LanguageFileName = "ENG.INI";
  ASSERT_TRUE(LoadLanguageTexts(dialogs_, true));
  EXPECT_EQ(Vocabulary("CmtError"), "An error o");  // capacity 10
  EXPECT_EQ(Vocabulary("CmtNotFound"), "not found.");
  EXPECT_EQ(Vocabulary("CmtIPAddress"), "IP address");
  EXPECT_EQ(Vocabulary("CmtStarted "), "started");  // the key asked for with a blank
  EXPECT_EQ(Vocabulary("CmtFile"), "Datei");        // missing: the built-in text stays
  EXPECT_EQ(Vocabulary("CmtMonday2"), "Mo");
  EXPECT_EQ(ProgramWeekdayAbbreviations()[0], "Su");  // Sunday first, cut to two
  std::string day = "unchanged";
  // Index 7 is out of range and leaves the string untouched, while 6 gives Sunday's abbreviation.
  WeekdayAbbreviation(7, day);
  EXPECT_EQ(day, "unchanged");
  WeekdayAbbreviation(6, day);
  EXPECT_EQ(day, "Su");
  EXPECT_EQ(ToolkitTextOf(ToolkitText::CaptionError), "Error");
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(LanguageTextsTest, ToolkitLanguageFollowsTheExactFileName) {
  struct Case {
    const char* name;
    const char* caption;
  } cases[] = {{"ENG.INI", "Confirm"},
               {"FRA.INI", "Confirmation"},
               {"eng.ini", "Bestätigung"},
               {"DEU.INI", "Bestätigung"},
               {"XYZ.INI", "Bestätigung"}};
  for (const auto& c : cases) {
    Language().LanguageFileName = c.name;
    // Only the exact names ENG.INI and FRA.INI change the captions; "eng.ini" in lower case gets
    // the same caption as an unknown name.
    LoadLanguageTexts(dialogs_, true);  // missing files, but the name decides anyway
    EXPECT_EQ(ToolkitTextOf(ToolkitText::CaptionConfirmation), c.caption) << c.name;
  }
}

TEST_F(LanguageTextsTest, MissingFileIsReportedAndSecondFolderTried) {
  Language().LanguageFileName = "ENG.INI";
  // With false as the second argument, the missing file yields false and exactly one message, and
  // the German text stays.
  EXPECT_FALSE(LoadLanguageTexts(dialogs_, false));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "General language file \"" + Language().LanguageDir + "ENG.INI\" is missing!");
  EXPECT_EQ(Vocabulary("CmtError"), "Fehler");

  std::filesystem::create_directories(dir_ / "share");
  WriteFile((dir_ / "share/ENG.INI").string(), "[Common]\nCmtError=Error\n");
  Language().SecondDir = (dir_ / "share").string() + "/";
  // Once SecondDir is set, the file there is found, even though its line ends are bare line feeds.
  EXPECT_TRUE(LoadLanguageTexts(dialogs_, false));
  EXPECT_EQ(Vocabulary("CmtError"), "Error");
}

}  // namespace
}  // namespace corv::testing
