/*
 * Runs the file helpers against a real temporary folder, a virtual clock and a recording dialog
 * service, all supplied by the ServicesTest fixture. Each test sets up files or folders with plain
 * filesystem calls and runs one helper. It then checks three channels: the return value or file
 * content, the boxes recorded in dialogs_, and the shared LastIoResult and LastFileError slots.
 * SetUp seeds those slots with sentinels, so a test can tell whether a helper touched them. Report
 * texts are compared exactly, down to the CR separators, the quoted errno name and the clock
 * stamp.
 */
#include "common/file_routines.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/vocabulary.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// The virtual clock's start: 15.12.2026 10:00:00.
constexpr const char* kStart = "15.12.2026 10:00:00";
// These are the texts expected while the vocabulary holds no override;
// CreateFolderMakesOneLevelAndUsesTheVocabulary sets one and expects the replacement instead.
constexpr const char* kCantCreateDir = "Dies Directory kann nicht angelegt werden!";  // built-in texts
constexpr const char* kCantWriteFile = "kann nicht geschrieben werden.";

class FileRoutinesTest : public ServicesTest {
 protected:
  // -12345 is no errno value and "earlier report" is no report text, so a test that still sees
  // them afterwards shows the helper left both slots alone.
  void SetUp() override {
    ServicesTest::SetUp();
    LastIoResult() = -12345;
    LastFileError() = "earlier report";
  }

  // Every entry below the temporary folder, relative to it, sorted.
  std::vector<std::string> Tree() const {
    std::vector<std::string> entries;
    // Paths are made relative to dir_, so the lists compare the same in every run's temporary
    // folder; with default options a directory symlink is listed as one entry and is not entered.
    for (auto& e : fs::recursive_directory_iterator(dir_)) entries.push_back(fs::relative(e.path(), dir_).string());
    // Iteration order is unspecified, so the list is sorted before it is compared.
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  // Keeps only the texts, in the order shown, so one vector comparison checks both how many boxes
  // appeared and what each one said.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : dialogs_.Messages) texts.push_back(m.Text);
    return texts;
  }
};

// ---------------------------------------------------------------- ReportFileError

TEST_F(FileRoutinesTest, ReportHasTheExactFormStoresItAndShowsOneErrorBox) {
  // ((1 * 60 + 2) * 60 + 3) * 1000 = 3,723,000 ms, one hour, two minutes and three seconds past
  // the clock's start.
  time_.Advance(((1 * 60 + 2) * 60 + 3) * 1000);  // 11:02:03
  ReportFileError(services_, "C'est la vie", 2);
  // The caller's text, a CR, the code with its symbolic name in quotes, then the current clock
  // time in parentheses.
  const std::string expected = "C'est la vie\r( IOResult = 2 \"ENOENT\") (15.12.2026 11:02:03)";
  EXPECT_EQ(LastFileError(), expected);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::Ok);
  EXPECT_EQ(dialogs_.Messages[0].Text, expected);
  EXPECT_EQ(LastIoResult(), -12345);  // reporting alone does not touch the code

  ReportFileError(services_, "next", -1);  // the last report wins
  EXPECT_EQ(LastFileError(), "next\r( IOResult = -1 \"LZERROR_BADINHANDLE\") (15.12.2026 11:02:03)");
  // A zero code is still reported under its own name; each of the three calls adds one box.
  ReportFileError(services_, "zero", 0);
  EXPECT_EQ(LastFileError(), "zero\r( IOResult = 0 \"NO_ERROR, ERROR_SUCCESS\") (15.12.2026 11:02:03)");
  EXPECT_EQ(dialogs_.Messages.size(), 3u);
}

// ---------------------------------------------------------------- FolderExists

TEST_F(FileRoutinesTest, FolderExistsForFoldersOnly) {
  const std::string empty = TempPath("empty");
  fs::create_directory(empty);
  const std::string file = TempPath("file.txt");
  WriteFile(file, "x");
  // A link to a folder must count as a folder, so FolderExists has to follow links.
  fs::create_directory_symlink(empty, TempPath("link"));

  EXPECT_TRUE(FolderExists(empty));  // an empty folder exists too
  EXPECT_TRUE(FolderExists(empty + "/"));
  EXPECT_TRUE(FolderExists(dir_.string()));
  EXPECT_TRUE(FolderExists(TempPath("link")));
  EXPECT_TRUE(FolderExists(""));  // the root, as the system's empty path is "\"
  EXPECT_TRUE(FolderExists("/"));
  EXPECT_FALSE(FolderExists(file));
  // A trailing slash does not make a regular file count as a folder.
  EXPECT_FALSE(FolderExists(file + "/"));
  EXPECT_FALSE(FolderExists(TempPath("missing")));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// ---------------------------------------------------------------- CreateFolder / ForceFolders

TEST_F(FileRoutinesTest, ForceFoldersOnAnExistingFolderCreatesAndShowsNothing) {
  fs::create_directories(TempPath("a/b"));
  const auto before = Tree();
  // An existing path, the same path with a trailing separator and the empty path all succeed
  // without creating anything, which is why LastIoResult keeps its sentinel below.
  EXPECT_TRUE(ForceFolders(services_, TempPath("a/b")));
  EXPECT_TRUE(ForceFolders(services_, TempPath("a/b/")));
  EXPECT_TRUE(ForceFolders(services_, ""));
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(LastIoResult(), -12345);  // nothing was created
}

TEST_F(FileRoutinesTest, ForceFoldersCreatesTheMissingLevels) {
  fs::create_directory(TempPath("a"));
  EXPECT_TRUE(ForceFolders(services_, TempPath("a/b/c")));
  // Only "a" existed, so "a/b" and then "a/b/c" are created from the top down; LastIoResult ends
  // at 0 from the last successful create.
  EXPECT_EQ(Tree(), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, ForceFoldersIgnoresOneTrailingSeparator) {
  fs::create_directory(TempPath("a"));
  EXPECT_TRUE(ForceFolders(services_, TempPath("a/b/c/")));
  EXPECT_EQ(Tree(), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, ForceFoldersWithARelativePath) {
  const fs::path previous = fs::current_path();
  // The working folder is restored before any assertion runs, so a failed check cannot leave later
  // tests running inside dir_.
  fs::current_path(dir_);
  const bool ok = ForceFolders(services_, "x/y/z");
  fs::current_path(previous);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"x", "x/y", "x/y/z"}));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, ForceFoldersReportsTheFailingLevelOnceAndGoesNoDeeper) {
  fs::create_directory(TempPath("a"));
  const std::string blocker = TempPath("a/file");  // a regular file where a folder should be
  WriteFile(blocker, "keep me");
  // Five seconds past the start, so the expected stamps show they are taken when the report is
  // made, not when the clock started.
  time_.Advance(5000);

  // Creation stops at the file; the Tree check below shows that neither "b" nor "c" was attempted.
  EXPECT_FALSE(ForceFolders(services_, blocker + "/b/c"));

  // One box, naming the level that failed: a folder cannot be made where the file is.
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  // The folder helper adds its own CR and stamp after the quoted path and text, and the report
  // part then follows in ReportFileError's form, so the time appears twice.
  const std::string expected = "\"" + blocker + "\" : " + kCantCreateDir +
                               "\r(15.12.2026 10:00:05)"
                               "\r( IOResult = 17 \"EEXIST\") (15.12.2026 10:00:05)";
  EXPECT_EQ(dialogs_.Messages[0].Text, expected);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(LastFileError(), expected);
  EXPECT_EQ(LastIoResult(), EEXIST);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"a", "a/file"}));
  EXPECT_EQ(ReadFile(blocker), "keep me");
}

TEST_F(FileRoutinesTest, ForceFoldersStopsAtAFolderWithoutWriteRights) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::create_directory(TempPath("ro"));
  // Read and search rights but no write, so "ro/a" is the first level that cannot be made, and the
  // message names that level rather than the full path.
  fs::permissions(TempPath("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(ForceFolders(services_, TempPath("ro/a/b/c")));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "\"" + TempPath("ro/a") + "\" : " + kCantCreateDir + "\r(" + kStart + ")" +
                                           "\r( IOResult = 13 \"EACCES\") (" + kStart + ")");
  EXPECT_EQ(LastIoResult(), EACCES);
}

TEST_F(FileRoutinesTest, CreateFolderMakesOneLevelAndUsesTheVocabulary) {
  EXPECT_TRUE(CreateFolder(services_, TempPath("one")));
  EXPECT_TRUE(FolderExists(TempPath("one")));
  EXPECT_EQ(LastIoResult(), 0);

  // One level only: a missing parent is a failure.
  ASSERT_TRUE(SetVocabulary("CmtCantCreateDir", "Cannot create this folder!"));
  const std::string deep = TempPath("two/three");
  EXPECT_FALSE(CreateFolder(services_, deep));
  // Only one level is made, so a missing parent fails with ENOENT.
  EXPECT_EQ(LastIoResult(), ENOENT);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "\"" + deep + "\" : Cannot create this folder!\r(" + kStart + ")" +
                                           "\r( IOResult = 2 \"ENOENT\") (" + kStart + ")");

  // Below a regular file.
  WriteFile(TempPath("f"), "");
  EXPECT_FALSE(CreateFolder(services_, TempPath("f/x")));
  // Here the file is the parent rather than the level being made, so the error is ENOTDIR, not the
  // EEXIST seen with ForceFolders.
  EXPECT_EQ(LastIoResult(), ENOTDIR);
  EXPECT_EQ(dialogs_.Messages.size(), 2u);
}

// ---------------------------------------------------------------- text files

TEST_F(FileRoutinesTest, AppendTextFileCreatesAMissingFile) {
  const std::string path = TempPath("new.txt");
  TextFile file;
  ASSERT_TRUE(AppendTextFile(services_, file, path));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Path(), path);
  EXPECT_EQ(LastIoResult(), 0);
  // WriteLine ends each line with CR LF and Write adds nothing; the UTF-8 text goes out byte for
  // byte.
  EXPECT_TRUE(file.WriteLine("one"));
  EXPECT_TRUE(file.WriteLine("zwei ä"));
  EXPECT_TRUE(file.Write("no end"));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Error(), 0);
  EXPECT_EQ(ReadFile(path), "one\r\nzwei ä\r\nno end");
  EXPECT_TRUE(dialogs_.Messages.empty());
  // A successful open leaves the last report text as it was.
  EXPECT_EQ(LastFileError(), "earlier report");
}

TEST_F(FileRoutinesTest, AppendTextFileKeepsTheContentAndAddsAtTheEnd) {
  const std::string path = TempPath("log.txt");
  // The explicit length keeps the embedded NUL and the bytes after it, which a plain C string
  // would cut off.
  const std::string earlier = std::string("line 1\r\nline 2 without end\0binary\xff", 32);
  WriteFile(path, earlier);
  {
    TextFile file;
    ASSERT_TRUE(AppendTextFile(services_, file, path));
    EXPECT_TRUE(file.WriteLine("appended"));
  }  // closed by its destructor
  // New text follows the last old byte directly; no line break is added even though the old
  // content does not end with one.
  EXPECT_EQ(ReadFile(path), earlier + "appended\r\n");
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, RewriteTextFileEmptiesAnExistingFile) {
  const std::string path = TempPath("table.csv");
  WriteFile(path, "old content that is longer than the new one\r\n");
  TextFile file;
  ASSERT_TRUE(RewriteTextFile(services_, file, path));
  EXPECT_TRUE(file.WriteLine("new"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(path), "new\r\n");
  EXPECT_EQ(LastIoResult(), 0);

  // Reopening an open file closes the old binding first.
  const std::string other = TempPath("other.csv");
  ASSERT_TRUE(RewriteTextFile(services_, file, path));
  ASSERT_TRUE(AppendTextFile(services_, file, other));
  EXPECT_TRUE(file.WriteLine("x"));
  file.Close();
  // The second rewrite emptied path, and nothing was written before the switch to the other file.
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(ReadFile(other), "x\r\n");
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, AppendToAFolderReportsPathWordCodeAndName) {
  const std::string folder = TempPath("folder");
  fs::create_directory(folder);
  TextFile file;
  // Opening a folder for writing fails with EISDIR, which lands both in the object's Error() and
  // in LastIoResult.
  EXPECT_FALSE(AppendTextFile(services_, file, folder));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Error(), EISDIR);
  EXPECT_EQ(LastIoResult(), EISDIR);
  // Unlike the folder message, the path is not quoted and only one stamp appears.
  const std::string expected = folder + " : " + kCantWriteFile + "\r( IOResult = 21 \"EISDIR\") (" + kStart + ")";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(LastFileError(), expected);
  // A failed open leaves the object closed, so later writes fail.
  EXPECT_FALSE(file.WriteLine("lost"));
}

TEST_F(FileRoutinesTest, RewriteInAMissingFolderReports) {
  const std::string path = TempPath("missing/file.txt");
  TextFile file;
  EXPECT_FALSE(RewriteTextFile(services_, file, path));
  EXPECT_EQ(LastIoResult(), ENOENT);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{path + " : " + kCantWriteFile + "\r( IOResult = 2 \"ENOENT\") (" + kStart + ")"});
}

TEST_F(FileRoutinesTest, AFullDiskFailsTheWriteAndSparesOtherFiles) {
  const std::string full = TempPath("full.txt");
  // /dev/full accepts the open but fails every write with ENOSPC, giving a full-disk error without
  // filling a real disk.
  fs::create_symlink("/dev/full", full);
  const std::string other = TempPath("other.txt");
  WriteFile(other, "earlier content\r\n");

  TextFile kept;
  // A second open file shows that one file's write failure does not disturb other TextFile
  // objects.
  ASSERT_TRUE(AppendTextFile(services_, kept, other));
  TextFile file;
  ASSERT_TRUE(AppendTextFile(services_, file, full));  // the open succeeds
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_FALSE(file.WriteLine("does not fit"));
  EXPECT_EQ(file.Error(), ENOSPC);
  EXPECT_FALSE(file.Write("nor this"));  // the first failure is kept
  EXPECT_EQ(file.Error(), ENOSPC);
  // Close still succeeds after a write failure and keeps the earlier code in Error().
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.Error(), ENOSPC);

  EXPECT_TRUE(kept.WriteLine("more"));
  EXPECT_TRUE(kept.Close());
  EXPECT_EQ(ReadFile(other), "earlier content\r\nmore\r\n");
  EXPECT_TRUE(dialogs_.Messages.empty());  // write failures are the caller's to report
}

TEST_F(FileRoutinesTest, QuietVariantsReturnTheTextShowNothingAndKeepLastFileError) {
  const std::string folder = TempPath("folder");
  fs::create_directory(folder);
  TextFile file;
  std::string message = "stale";

  // The quiet form puts the text in the out parameter instead of a box.
  EXPECT_FALSE(AppendTextFileQuiet(file, folder, message));
  // Path, built-in text, then " , " and the errno name, with no code number and no time stamp.
  EXPECT_EQ(message, folder + " : " + kCantWriteFile + " , EISDIR");
  EXPECT_EQ(LastIoResult(), EISDIR);

  message = "stale";
  EXPECT_FALSE(RewriteTextFileQuiet(file, TempPath("missing/x.txt"), message));
  EXPECT_EQ(message, TempPath("missing/x.txt") + " : " + kCantWriteFile + " , ENOENT");
  EXPECT_EQ(LastIoResult(), ENOENT);

  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(LastFileError(), "earlier report");

  // Success clears the out parameter rather than leaving the stale text.
  EXPECT_TRUE(RewriteTextFileQuiet(file, TempPath("ok.txt"), message));
  EXPECT_EQ(message, "");
  message = "stale";
  EXPECT_TRUE(AppendTextFileQuiet(file, TempPath("ok.txt"), message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(LastIoResult(), 0);
}

TEST_F(FileRoutinesTest, QuietTextIsCutTo200Characters) {
  // A long path in a folder that does not exist; its characters are two bytes each.
  std::string name;
  // 120 two-byte characters; the path holds the name twice plus the temporary folder, so it is
  // well over 200 characters.
  for (int i = 0; i < 120; ++i) name += "ä";
  const std::string path = TempPath(name) + "/" + name + ".txt";
  TextFile file;
  std::string message;
  EXPECT_FALSE(AppendTextFileQuiet(file, path, message));
  EXPECT_EQ(Utf8Length(message), 200u);
  EXPECT_TRUE(IsValidUtf8(message));
  // The message starts with the path, so its first 200 characters are those of the path; cutting
  // by characters keeps each multi-byte sequence whole, which IsValidUtf8 confirms.
  EXPECT_EQ(message, Utf8Left(path, 200));
  // message is not cleared first, so this call must replace the text rather than add to it.
  EXPECT_FALSE(RewriteTextFileQuiet(file, path, message));
  EXPECT_EQ(Utf8Length(message), 200u);
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(LastFileError(), "earlier report");
}

TEST_F(FileRoutinesTest, TextFileMovesAndRefusesWritesWhenNotOpen) {
  TextFile none;
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(none.WriteLine("x"));
  // Writing to a file that was never opened records EBADF, and closing it is still a success.
  EXPECT_EQ(none.Error(), EBADF);
  EXPECT_TRUE(none.Close());

  const std::string path = TempPath("moved.txt");
  TextFile a;
  ASSERT_EQ(a.OpenForRewrite(path), 0);
  // The move hands the open file over: the source reports closed and the target keeps writing, so
  // both lines arrive in order.
  TextFile b(std::move(a));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.WriteLine("via b"));
  TextFile c;
  c = std::move(b);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(c.Path(), path);
  EXPECT_TRUE(c.WriteLine("via c"));
  EXPECT_TRUE(c.Close());
  EXPECT_EQ(ReadFile(path), "via b\r\nvia c\r\n");
}

// ---------------------------------------------------------------- DeleteFileReporting

TEST_F(FileRoutinesTest, DeleteFileReportingDeletesAFile) {
  const std::string path = TempPath("gone.db");
  WriteFile(path, "data");
  EXPECT_TRUE(DeleteFileReporting(services_, path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(FileRoutinesTest, DeleteFileReportingOnAMissingFileReportsCode10000) {
  const std::string path = TempPath("missing.db");
  EXPECT_FALSE(DeleteFileReporting(services_, path));
  // Both failure cases here report the fixed code 10000 with the name "?", while LastIoResult
  // keeps the errno from the failed delete.
  const std::string expected =
      "I/O Error when trying to delete file " + path + "\r( IOResult = 10000 \"?\") (" + kStart + ")";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(LastFileError(), expected);
  EXPECT_EQ(LastIoResult(), ENOENT);
}

TEST_F(FileRoutinesTest, DeleteFileReportingRefusesAFolder) {
  const std::string folder = TempPath("folder");
  fs::create_directory(folder);
  EXPECT_FALSE(DeleteFileReporting(services_, folder));
  // The folder is left in place.
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"I/O Error when trying to delete file " + folder +
                                                     "\r( IOResult = 10000 \"?\") (" + kStart + ")"});
}

// ---------------------------------------------------------------- FileSizeOf

TEST_F(FileRoutinesTest, FileSizeOf) {
  WriteFile(TempPath("data.bin"), std::string(12345, 'z'));
  WriteFile(TempPath("empty.bin"), "");
  fs::create_directory(TempPath("folder"));

  EXPECT_EQ(FileSizeOf(TempPath("data.bin")), 12345u);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(FileSizeOf(TempPath("empty.bin")), 0u);
  EXPECT_EQ(LastIoResult(), 0);
  // Every failure returns 0, the same as an empty file, so callers must check LastIoResult to tell
  // the cases apart.
  EXPECT_EQ(FileSizeOf(TempPath("missing.bin")), 0u);
  EXPECT_EQ(LastIoResult(), ENOENT);
  EXPECT_EQ(FileSizeOf(TempPath("folder")), 0u);
  EXPECT_EQ(LastIoResult(), EISDIR);

  // Beyond 32 bits (a sparse file takes no room).
  const std::string big = TempPath("big.bin");
  const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // 5,000,000,000 is past 2^32 = 4,294,967,296, so a size held in 32 bits would come back wrong.
  ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0);
  close(fd);
  EXPECT_EQ(FileSizeOf(big), 5'000'000'000ULL);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// ---------------------------------------------------------------- ReadWholeFileChecked

// Every reader of whole files goes through here: what it reads must be the file byte for
// byte, and whatever it cannot read must come back with the reason, quickly.
TEST_F(FileRoutinesTest, ReadWholeFileGivesTheBytesOrWhyNot) {
  std::string big;  // more than one read's worth, with NUL bytes and CR LF
  // i % 251 cycles through the byte values 0 to 250, so NUL, LF (10) and CR (13) all occur many
  // times.
  for (int i = 0; i < 70000; ++i) big += static_cast<char>(i % 251);
  WriteFile(TempPath("big.bin"), big);
  WriteFile(TempPath("empty.txt"), "");
  WriteFile(TempPath("plain"), "x");
  fs::create_directory(TempPath("folder"));
  const std::string fifo = TempPath("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // no writer: a blocking open would never return
  WriteFile(TempPath("locked.txt"), "secret");
  // Mode 0 denies reading to everyone except root.
  ASSERT_EQ(::chmod(TempPath("locked.txt").c_str(), 0), 0);

  struct Case {
    std::string path;
    std::string content;
    int error;
    // Set when the path exists but is not a regular file; the fifo row expects this with error 0
    // and no content.
    bool notRegular;
  };
  std::vector<Case> cases = {
      {TempPath("big.bin"), big, 0, false},         {TempPath("empty.txt"), "", 0, false},
      {TempPath("missing.txt"), "", ENOENT, false}, {TempPath("plain/below"), "", ENOTDIR, false},
      {TempPath("folder"), "", EISDIR, false},      {fifo, "", 0, true},
  };
  // root reads a file without read rights all the same.
  if (::geteuid() != 0) cases.push_back({TempPath("locked.txt"), "", EACCES, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const WholeFile file = ReadWholeFileChecked(c.path);
    EXPECT_EQ(file.Content, c.content);
    EXPECT_EQ(file.Error, c.error);
    EXPECT_EQ(file.NotRegular, c.notRegular);
    // Ok() holds only with no error and a regular file.
    EXPECT_EQ(file.Ok(), c.error == 0 && !c.notRegular);
    // The plain variant must give the same bytes, and an empty string for every failing case.
    EXPECT_EQ(ReadWholeFile(c.path), c.content);
  }
  // The kernel's tables say they are empty (size 0) and still have content.
  EXPECT_NE(ReadWholeFile("/proc/self/status").find("Pid:"), std::string::npos);
  EXPECT_EQ(LastIoResult(), -12345);  // no report, nothing set
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// ---------------------------------------------------------------- GetFileTimes

// Sets the process's time zone for the life of the object.
class TimeZone {
 public:
  // Saves any previous TZ so the destructor can restore it, or unset TZ if there was none; tzset
  // makes the C library take up each change at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(FileRoutinesTest, GetFileTimesGivesLocalTimes) {
  // POSIX form: one hour ahead of UTC in winter and two in summer, switching on the last Sundays
  // of March and October; fixing TZ makes the expected local texts independent of the machine's
  // zone.
  TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string path = TempPath("times.txt");
  WriteFile(path, "x");
  // Access 2023-11-14 22:13:20 UTC (winter time), write 2024-07-01 12:00:00.250 UTC
  // (summer time).
  const struct timespec stamps[2] = {{1700000000, 0}, {1719835200, 250'000'000}};
  // The first stamp sets the access time and the second the modification time; the 250,000,000 ns
  // part becomes Millisecond 250.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);

  FileTimes times;
  ASSERT_TRUE(GetFileTimes(path, times));
  EXPECT_EQ(LastIoResult(), 0);
  // 22:13:20 UTC plus one hour of winter time gives 23:13:20.
  EXPECT_EQ(times.LastAccess.DateTimeText(), "14.11.2023 23:13:20");
  EXPECT_EQ(times.LastAccess.DayOfWeek, 2);  // a Tuesday
  // 12:00:00 UTC plus two hours of summer time gives 14:00:00.
  EXPECT_EQ(times.LastWrite.DateTimeText(), "01.07.2024 14:00:00");
  EXPECT_EQ(times.LastWrite.Millisecond, 250);
  // Creation: the birth time, or the last status change; either is the real "now" of
  // this test, not the stamps set above.
  EXPECT_GE(times.Creation.Year, 2025);

  // Folders have times too.
  EXPECT_TRUE(GetFileTimes(dir_.string(), times));

  // A copy of the output is kept to show that a failed call leaves it untouched.
  const FileTimes before = times;
  EXPECT_FALSE(GetFileTimes(TempPath("missing"), times));
  EXPECT_EQ(LastIoResult(), ENOENT);
  EXPECT_EQ(times.LastWrite, before.LastWrite);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// ---------------------------------------------------------------- NativePath

TEST(NativePath, TurnsBackslashesIntoSlashes) {
  // Only the separators change; the $ placeholders pass through as they are.
  EXPECT_EQ(NativePath("$Y\\$M\\$Y-$M-$D-$T - $N.htm"), "$Y/$M/$Y-$M-$D-$T - $N.htm");
  EXPECT_EQ(NativePath("Profiles\\Results\\"), "Profiles/Results/");
  EXPECT_EQ(NativePath("already/native"), "already/native");
  EXPECT_EQ(NativePath(""), "");
}

}  // namespace
}  // namespace corv::testing
