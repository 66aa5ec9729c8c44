// The file "TEST_TYPES.CSV": the defaults, a decimal-comma file with quoted fields and a
// file with bad lines, each against a file written by hand, both ways; empty files, a
// missing and an unreadable file, and a save that fails without touching the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_types_fixture.h"

namespace corv::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

TEST_F(TestTypesTest, TheDefaultsAreWrittenAsTheHandWrittenFile) {
  table_->SetDefaultTestTypes();
  ASSERT_TRUE(table_->SaveTestTypes());
  EXPECT_EQ(ReadFile(path_), Golden("defaults/TEST_TYPES.CSV"));
  EXPECT_EQ(table_->RowCount(), 10);
  EXPECT_EQ(Rows()[4], (std::vector<std::string>{"G.711 (150ms)", "1256", "150", "100", "160", "100", "2.5"}));
  EXPECT_EQ(Rows()[9], (std::vector<std::string>{"G.729 (150ms)", "207", "150", "100", "160", "100", "2.5"}));
}

TEST_F(TestTypesTest, AMissingFileLeavesTheDefaultsWithoutAWord) {
  table_->AddNewRow();
  table_->SetCell(0, 0, "Typed");
  ASSERT_TRUE(table_->LoadTestTypes());
  EXPECT_EQ(table_->FileText(), Golden("defaults/TEST_TYPES.CSV"));
  EXPECT_EQ(table_->TestTypeNames().size(), 10u);
  EXPECT_EQ(table_->TestTypeNames().front(), "G.711 (20ms)");
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(TestTypesTest, ADecimalCommaFileReadsBackAndIsWrittenByteForByte) {
  const std::string golden = Golden("decimal_comma/TEST_TYPES.CSV");
  WriteFile(path_, golden);
  table_->SetDecimalSeparator(',');
  ASSERT_TRUE(table_->LoadTestTypes());
  EXPECT_EQ(Rows(), (Table{{"G.711 (20ms)", "207", "20", "14", "160", "100", "2,5"},
                           {"Büro, 2. Stock", "300", "40", "30", "150", "80", "1,25"},
                           {"Video", "1400", "10", "5", "50", "20", "0,1"},
                           {"No limits", "100", "100", "0", "0", "0", "0"}}));
  EXPECT_DOUBLE_EQ(table_->GetTestTypeValue("Büro, 2. Stock", "Max. Loss", 6), 1.25);
  std::filesystem::remove(path_);
  ASSERT_TRUE(table_->SaveTestTypes());
  EXPECT_EQ(ReadFile(path_), golden);
}

TEST_F(TestTypesTest, TheSameFileReadWithADecimalPointIsWrittenWithPoints) {
  WriteFile(path_, Golden("decimal_comma/TEST_TYPES.CSV"));
  table_->LoadTestTypes();
  ASSERT_TRUE(table_->SaveTestTypes());
  const std::string text = ReadFile(path_);
  EXPECT_NE(text.find("\r\nG.711 (20ms),207,20,14,160,100,2.5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n\"Büro, 2. Stock\",300,40,30,150,80,1.25\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nVideo,1400,10,5,50,20,0.1\r\n"), std::string::npos) << text;
}

TEST_F(TestTypesTest, BadLinesAreSkippedSilentlyAndTheGoodOnesKept) {
  WriteFile(path_, Golden("bad_lines/TEST_TYPES.CSV"));
  ASSERT_TRUE(table_->LoadTestTypes());
  EXPECT_EQ(table_->TestTypeNames(),
            (std::vector<std::string>{"G.711 (20ms)", "Comma loss", "Quoted name", "Surplus field",
                                      "Übertragung über die lange Leitung nach Zürich und", "Leading zeros"}));
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_TRUE(Entries().empty());
  ASSERT_TRUE(table_->SaveTestTypes());
  EXPECT_EQ(ReadFile(path_), Golden("bad_lines/SAVED.CSV"));
  // And what was saved reads back to the same table.
  TTestTypeTable again(services_, path_, '.');
  again.LoadTestTypes();
  EXPECT_EQ(again.FileText(), table_->FileText());
}

// The reader drops a line it cannot read whole, so saving must never write one: what
// the editor let the user type (a double quote in a name, a long name, a limit left
// empty, letters in a value, a loss with two separators) is mended before writing, and
// every saved type comes back at the next load.
TEST_F(TestTypesTest, EverySavedTypeReadsBackEvenWhenItsCellsWereTypedBadly) {
  table_->SetDefaultTestTypes();
  table_->SetCell(0, 0, "Office \"north\", 3rd floor");
  table_->SetCell(0, 1, std::string(60, 'L'));
  table_->SetCell(4, 1, "");
  table_->SetCell(1, 2, "abc");
  table_->SetCell(6, 2, "1.2.3");
  table_->SetCell(5, 3, "");
  table_->SetCell(6, 4, "");
  table_->SetCell(4, 5, "150,4");  // a look-up reads 150.4; the file takes whole numbers
  table_->SetCell(1, 5, "40");     // readable, though below OK's minimum: kept as typed
  ASSERT_TRUE(table_->SaveTestTypes());

  TTestTypeTable again(services_, path_, '.');
  ASSERT_TRUE(again.LoadTestTypes());
  ASSERT_EQ(again.RowCount(), 10);
  EXPECT_EQ(again.Cell(0, 0), "Office north, 3rd floor");
  EXPECT_EQ(again.Cell(0, 1), std::string(50, 'L'));
  EXPECT_EQ(again.Cell(4, 1), "160");
  EXPECT_EQ(again.Cell(1, 2), "60");  // cleaned as OK cleans it: below the minimum
  EXPECT_EQ(again.Cell(6, 2), "2.5");
  EXPECT_EQ(again.Cell(5, 3), "100");
  EXPECT_EQ(again.Cell(6, 4), "2.5");
  EXPECT_EQ(again.Cell(4, 5), "150");
  EXPECT_EQ(again.Cell(1, 5), "40");
  // The table in memory says what the file holds, and the replacements were logged as a
  // look-up logs them.
  EXPECT_EQ(again.FileText(), table_->FileText());
  const auto entries = Entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const auto& e) { return std::get<2>(e).rfind("Value set to ", 0) == 0; }),
            4);
  EXPECT_TRUE(table_->Modified());
}

TEST_F(TestTypesTest, AnEmptyFileOrOneWithOnlyTheHeaderGivesAnEmptyTable) {
  const std::string header = Header();
  for (const std::string& content : {std::string(), header, std::string("no header at all\r\n")}) {
    WriteFile(path_, content);
    ASSERT_TRUE(table_->LoadTestTypes());
    EXPECT_TRUE(table_->IsEmpty());
    EXPECT_EQ(Rows(), (Table{{"---", "", "", "", "", "", ""}}));
    EXPECT_EQ(table_->TestTypeNames(), std::vector<std::string>{"---"});
    // The placeholder is never a test type: saved, the file holds the header alone.
    ASSERT_TRUE(table_->SaveTestTypes());
    EXPECT_EQ(ReadFile(path_), header);
  }
}

TEST_F(TestTypesTest, AFileOfTheOldSystemsInItsSingleByteCharacterSetIsRead) {
  WriteFile(path_, "header\r\nB\xfcro,300,40,30,150,80,1\r\n");
  table_->LoadTestTypes();
  EXPECT_EQ(table_->TestTypeNames(), std::vector<std::string>{"Büro"});
}

TEST_F(TestTypesTest, AnUnreadableFileIsReportedAndTheTableKeepsWhatItHeld) {
  WriteFile(path_, Golden("decimal_comma/TEST_TYPES.CSV"));
  table_->LoadTestTypes();
  table_->SetCell(0, 3, "Typed");
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);

  EXPECT_FALSE(table_->LoadTestTypes());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_NE(dialogs_.Messages[0].Text.find(path_), std::string::npos) << dialogs_.Messages[0].Text;
  EXPECT_NE(dialogs_.Messages[0].Text.find("EISDIR"), std::string::npos) << dialogs_.Messages[0].Text;
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(std::get<0>(Entries()[0]), "Prg_Error");
  EXPECT_EQ(table_->TestTypeNames(), (std::vector<std::string>{"G.711 (20ms)", "Büro, 2. Stock", "Video", "Typed"}));
}

TEST_F(TestTypesTest, AFailedSaveIsReportedAndLeavesTheOldFileAsItWas) {
  // A name as long as a folder allows: the file can exist, the temporary file beside it
  // (a longer name) cannot be made.
  const std::string path = TempPath(std::string(250, 'T'));
  const std::string old = Golden("defaults/TEST_TYPES.CSV");
  WriteFile(path, old);
  TTestTypeTable table(services_, path, '.');
  table.LoadTestTypes();
  table.AddNewRow();
  EXPECT_FALSE(table.SaveTestTypes());
  EXPECT_EQ(ReadFile(path), old);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_NE(dialogs_.Messages[0].Text.find("The test types could not be saved."), std::string::npos);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(std::get<0>(Entries()[0]), "Prg_Error");
  // The table still holds what was to be saved.
  EXPECT_EQ(table.RowCount(), 11);
}

TEST_F(TestTypesTest, AddTestTypeRowFillsThePlaceholderCutsTheNameAndWritesTheLocalesNumber) {
  WriteFile(path_, "header only\r\n");
  table_->LoadTestTypes();
  table_->SetDecimalSeparator(',');
  table_->AddTestTypeRow(std::string(45, 'n') + "ÄÖÜäöü", 207, 20, 14, 160, 100, 2.5);
  table_->AddTestTypeRow("Second", 0, 65535, 1, 2, 3, 0.125);
  EXPECT_EQ(Rows(), (Table{{std::string(45, 'n') + "ÄÖÜäö", "207", "20", "14", "160", "100", "2,5"},
                           {"Second", "0", "65535", "1", "2", "3", "0,125"}}));
  ASSERT_TRUE(table_->SaveTestTypes());
  EXPECT_NE(ReadFile(path_).find("\r\nSecond,0,65535,1,2,3,\"0,125\"\r\n"), std::string::npos);
}

// What the sequence editor and the generator are told.
struct RecordingNames final : TTestTypeNamesListener {
  void TestTypeNamesChanged(const std::vector<std::string>& names) override { Told.push_back(names); }
  std::vector<std::vector<std::string>> Told;
};

TEST_F(TestTypesTest, EachLoadPublishesTheNamesToTheListeners) {
  RecordingNames editor, generator;
  table_->AddNamesListener(&editor);
  // A listener learns the current list at once.
  ASSERT_EQ(editor.Told.size(), 1u);
  EXPECT_EQ(editor.Told[0].size(), 10u);
  table_->AddNamesListener(&generator);

  WriteFile(path_, Golden("decimal_comma/TEST_TYPES.CSV"));
  table_->LoadTestTypes();
  const std::vector<std::string> names = {"G.711 (20ms)", "Büro, 2. Stock", "Video", "No limits"};
  EXPECT_EQ(editor.Told.back(), names);
  EXPECT_EQ(generator.Told.back(), names);

  // Editing a cell publishes nothing; the next load does.
  table_->SetCell(0, 0, "Renamed");
  EXPECT_EQ(editor.Told.size(), 2u);
  table_->RemoveNamesListener(&generator);
  WriteFile(path_, "");
  table_->LoadTestTypes();
  EXPECT_EQ(editor.Told.back(), std::vector<std::string>{"---"});
  EXPECT_EQ(generator.Told.back(), names);
  table_->RemoveNamesListener(&editor);
}

}  // namespace
}  // namespace corv::testing
