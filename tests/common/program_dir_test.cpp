/*
 * Tests how a program picks and fills its writable program folder. ChooseProgramDir works only on
 * its inputs: it weighs the given folders, the environment home, a writable executable folder and
 * the XDG and home data folders, asking a probe only about the executable folder.
 * ProgramDirForThisProcess makes the same choice for the live process and creates the folder, and
 * ShareDirFor finds the shipped resources near the executable. CopyMissingResources fills in only
 * what the program folder lacks, while RefreshShippedFile replaces one file whenever it differs
 * from the shipped copy.
 */
#include "common/program_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

TEST(ProgramDir, ChoiceInOrderOfPrecedence) {
  // Positional fields, as the expected results show: app name, given folders, environment home,
  // executable folder, XDG data home, home, and the current folder that relative paths are joined
  // to.
  const ProgramDirInputs base{"corv", {}, "", "/opt/corv/bin", "/home/u/data", "/home/u", "/work"};
  struct Case {
    const char* name;
    std::vector<std::string> given;  // the folders of --program-dir, in order
    std::string env_home;
    bool exe_writable;
    std::string xdg;
    std::string home;
    std::string expected_dir;
    std::string reason_part;
  };
  // Precedence seen in the table: the last non-empty --program-dir, then the environment home,
  // then a writable executable folder, then an absolute XDG data home plus the app name, then home
  // plus .local/share plus the app name, and last the executable folder even when it is not
  // writable. Relative values are joined to /work, and each result ends in exactly one slash.
  const std::vector<Case> cases = {
      {"given folder", {"/srv/a"}, "/env", true, "/x", "/h", "/srv/a/", "--program-dir"},
      {"given folder ending with /", {"/srv/b/"}, "/env", true, "/x", "/h", "/srv/b/", "--program-dir"},
      {"last option wins", {"/srv/a", "/srv/c"}, "", true, "/x", "/h", "/srv/c/", ""},
      {"relative option is taken from the current folder", {"data"}, "", true, "", "", "/work/data/", ""},
      {"empty option is ignored", {""}, "", true, "", "", "/opt/corv/bin/", "ignored"},
      {"empty option after a folder is ignored", {"/srv/a", ""}, "/env", true, "", "", "/srv/a/", "--program-dir"},
      {"empty option before the environment", {""}, "/env", true, "", "", "/env/", "ignored"},
      {"environment", {}, "/env/home", true, "/x", "/h", "/env/home/", "CORV_HOME"},
      {"relative environment", {}, "rel", true, "/x", "/h", "/work/rel/", "CORV_HOME"},
      {"writable executable folder", {}, "", true, "/x", "/h", "/opt/corv/bin/", "own folder"},
      {"XDG data folder", {}, "", false, "/x/", "/h", "/x/corv/", "XDG_DATA_HOME"},
      {"relative XDG data folder is ignored", {}, "", false, "x", "/h", "/h/.local/share/corv/", "data folder"},
      {"home", {}, "", false, "", "/h/", "/h/.local/share/corv/", "data folder"},
      {"no home at all", {}, "", false, "", "", "/opt/corv/bin/", "own folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDirInputs in = base;
    in.GivenDirs = c.given;
    in.EnvHome = c.env_home;
    in.XdgDataHome = c.xdg;
    in.Home = c.home;
    std::set<std::string> asked;
    // The probe answers whether a folder is writable; it says yes only for the executable folder
    // and only when the case allows it.
    const ProgramDirChoice choice = ChooseProgramDir(in, [&](const std::string& dir) {
      asked.insert(dir);
      return c.exe_writable && dir == "/opt/corv/bin";
    });
    EXPECT_EQ(choice.Dir, c.expected_dir);
    // An empty reason_part always matches, since find of an empty string returns 0.
    EXPECT_NE(choice.Reason.find(c.reason_part), std::string::npos) << choice.Reason;
    EXPECT_EQ(choice.Error, "");
    for (const std::string& dir : asked) EXPECT_EQ(dir, "/opt/corv/bin");  // only the program's folder is probed
  }

  ProgramDirInputs mirrix = base;
  mirrix.AppName = "mirrix";
  mirrix.EnvHome = "/m";
  // The reason names the environment variable after the app, so mirrix gives MIRRIX_HOME.
  EXPECT_NE(ChooseProgramDir(mirrix, [](const std::string&) { return false; }).Reason.find("MIRRIX_HOME"),
            std::string::npos);
  mirrix.EnvHome = "";
  // With no environment home and an unwritable executable folder, the XDG data home /home/u/data
  // gets the app name appended.
  EXPECT_EQ(ChooseProgramDir(mirrix, [](const std::string&) { return false; }).Dir, "/home/u/data/mirrix/");
}

class ProgramDirTest : public ServicesTest {
 protected:
  // A test sets CORV_HOME through setenv, and it would otherwise stay set for later tests in this
  // process.
  void TearDown() override {
    ::unsetenv("CORV_HOME");
    ServicesTest::TearDown();
  }
};

TEST_F(ProgramDirTest, ThisProcessCreatesTheChosenFolder) {
  const std::string wanted = TempPath("home/a/b");
  ASSERT_EQ(::setenv("CORV_HOME", wanted.c_str(), 1), 0);
  // No --program-dir is given, so CORV_HOME decides, and the missing home/a/b chain is created.
  ProgramDirChoice choice = ProgramDirForThisProcess("corv", {});
  EXPECT_EQ(choice.Dir, wanted + "/");
  EXPECT_EQ(choice.Error, "");
  EXPECT_TRUE(fs::is_directory(wanted));

  WriteFile(TempPath("plain"), "x");
  // The option outranks CORV_HOME, which is still set. Its parent is a plain file, so creation
  // fails: Dir is still returned, Error names the path and ENOTDIR, and the file keeps its
  // content.
  choice = ProgramDirForThisProcess("corv", {TempPath("plain/home")});
  EXPECT_EQ(choice.Dir, TempPath("plain/home") + "/");
  EXPECT_NE(choice.Error.find(TempPath("plain/home")), std::string::npos) << choice.Error;
  EXPECT_NE(choice.Error.find("ENOTDIR"), std::string::npos) << choice.Error;
  EXPECT_EQ(ReadFile(TempPath("plain")), "x");
}

TEST(ProgramDir, ExecutableDirHoldsThisTestProgram) {
  const std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // Depends on the test binary being named corv_tests_common.
  EXPECT_TRUE(fs::is_regular_file(dir + "corv_tests_common")) << dir;
}

TEST_F(ProgramDirTest, ShareDirOfAnInstallOrOfTheBuildTree) {
  const fs::path root = dir_;
  for (const char* d : {"inst/bin", "inst/share/corv", "inst/resources", "src/build/bin", "src/resources", "p/q/r/s",
                        "other/bin", "other/share/mirrix"}) {
    fs::create_directories(root / d);
  }
  struct Case {
    std::string exe_dir;
    std::string app;
    std::string expected;
  };
  // A share/<app> folder beside the executable folder wins; otherwise the nearest resources folder
  // is taken, searching the folder itself and up to three parents. inst/bin gives inst/share/corv,
  // mirrix there falls back to inst/resources, and src/build/bin climbs two levels to
  // src/resources. Input without a trailing slash is accepted, and results end in one.
  const std::vector<Case> cases = {
      {TempPath("inst/bin/"), "corv", TempPath("inst/share/corv/")},
      {TempPath("inst/bin"), "mirrix", TempPath("inst/resources/")},
      {TempPath("src/build/bin/"), "corv", TempPath("src/resources/")},
      {TempPath("src/"), "corv", TempPath("src/resources/")},
      {TempPath("other/bin/"), "corv", TempPath("resources/")},
      {TempPath("other/bin/"), "mirrix", TempPath("other/share/mirrix/")},
      {TempPath("p/q/r/"), "corv", TempPath("resources/")},  // three folders up
      {TempPath("p/q/r/s/"), "corv", ""},                    // four is too far
      {"", "corv", ""},
  };
  // Made after the table but before any lookup, so other/bin and p/q/r reach it at the top of the
  // temporary folder.
  fs::create_directories(root / "resources");
  for (const Case& c : cases) EXPECT_EQ(ShareDirFor(c.exe_dir, c.app), c.expected) << c.exe_dir << " " << c.app;
}

TEST_F(ProgramDirTest, CopyMissingResourcesKeepsWhatIsThere) {
  const fs::path share = dir_ / "share";
  const fs::path home = dir_ / "home";
  // The explicit length keeps the embedded NUL, so the copy must keep binary content byte for
  // byte.
  const std::string gif("GIF89a\0\x01\x02", 9);
  fs::create_directories(share / "HELP/img");
  fs::create_directories(share / "MIRRIX");
  fs::create_directories(share / "WIZARD_TXT");
  fs::create_directories(share / "EMPTY");
  WriteFile((share / "ENG.INI").string(), "[Texts]\r\nCmtError=Error\r\n");
  WriteFile((share / "HELP/Corv-E.htm").string(), "<HTML></HTML>\r\n");
  WriteFile((share / "HELP/img/logo.gif").string(), gif);
  WriteFile((share / "MIRRIX/index.htm").string(), "<HTML>echo</HTML>");
  WriteFile((share / "WIZARD_TXT/page1.txt").string(), "Welcome");

  fs::create_directories(home / "MIRRIX/index.htm");                         // a folder where a file belongs
  WriteFile((home / "ENG.INI").string(), "[Texts]\r\nCmtError=Fehler\r\n");  // changed by the user
  WriteFile((home / "WIZARD_TXT").string(), "not a folder");

  // The second run must give the same two reports and leave the same state as the first.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::vector<std::string> errors = CopyMissingResources(share.string() + "/", home.string() + "/");
    // Reports come in this order: the folder standing where MIRRIX/index.htm belongs, then the
    // WIZARD_TXT file standing where a folder belongs, whose page1.txt gets no report of its own.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("MIRRIX/index.htm"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("folder"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("WIZARD_TXT"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[1].find("page1"), std::string::npos) << errors[1];  // one report for the whole folder

    // The existing file is kept although its content differs from the shipped copy.
    EXPECT_EQ(ReadFile((home / "ENG.INI").string()), "[Texts]\r\nCmtError=Fehler\r\n");
    EXPECT_EQ(ReadFile((home / "HELP/Corv-E.htm").string()), "<HTML></HTML>\r\n");
    EXPECT_EQ(ReadFile((home / "HELP/img/logo.gif").string()), gif);
    // Empty folders are copied too.
    EXPECT_TRUE(fs::is_directory(home / "EMPTY"));
    EXPECT_TRUE(fs::is_directory(home / "MIRRIX/index.htm"));
    EXPECT_EQ(ReadFile((home / "WIZARD_TXT").string()), "not a folder");
  }
  // No temporary file is left anywhere.
  std::vector<std::string> hidden;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path().string());
  }
  EXPECT_EQ(hidden, std::vector<std::string>{});

  // A missing source folder gives one error naming it; home here lacks the trailing slash used
  // above.
  const std::vector<std::string> missing = CopyMissingResources(TempPath("nowhere"), home.string());
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find(TempPath("nowhere")), std::string::npos);
}

// The responder handed out by the web server follows the build: an old copy is replaced,
// an equal one is left alone (its time stamp too), a missing one is made.
TEST_F(ProgramDirTest, RefreshShippedFileFollowsTheBuild) {
  const fs::path share = dir_ / "share";
  const fs::path home = dir_ / "home";
  fs::create_directories(share / "MIRRIX");
  // The literal is split because \x7fE would read E as one more hex digit; the length 16 keeps the
  // trailing NUL and \x01.
  const std::string built(
      "\x7f"
      "ELF new build\0\x01",
      16);
  WriteFile((share / "MIRRIX/Mirrix.Exe").string(), built);
  const std::string target = (home / "MIRRIX/Mirrix.Exe").string();

  // Neither the target nor its MIRRIX folder exists yet, so the first call creates both and
  // returns an empty error.
  EXPECT_EQ(RefreshShippedFile(share.string(), home.string(), "MIRRIX/Mirrix.Exe"), "");
  EXPECT_EQ(ReadFile(target), built);

  WriteFile(target, "old build");
  EXPECT_EQ(RefreshShippedFile(share.string(), home.string(), "MIRRIX/Mirrix.Exe"), "");
  EXPECT_EQ(ReadFile(target), built);

  // Equal content is not rewritten, so the modification time stays.
  const auto stamp = fs::last_write_time(target);
  EXPECT_EQ(RefreshShippedFile(share.string(), home.string(), "MIRRIX/Mirrix.Exe"), "");
  EXPECT_EQ(fs::last_write_time(target), stamp);

  // Without a shipped file the program folder's copy stays.
  EXPECT_EQ(RefreshShippedFile(TempPath("nowhere"), home.string(), "MIRRIX/Mirrix.Exe"), "");
  EXPECT_EQ(ReadFile(target), built);
  // A folder in the way is reported, not replaced.
  fs::create_directories(home / "MIRRIX2/Mirrix.Exe");
  fs::create_directories(share / "MIRRIX2");
  WriteFile((share / "MIRRIX2/Mirrix.Exe").string(), built);
  // A non-empty return is the error text.
  EXPECT_NE(RefreshShippedFile(share.string(), home.string(), "MIRRIX2/Mirrix.Exe"), "");
  EXPECT_TRUE(fs::is_directory(home / "MIRRIX2/Mirrix.Exe"));
}

}  // namespace
}  // namespace corv::testing
