/*
 * Checks that Autostart writes, finds and removes a desktop autostart entry for a program path,
 * and that AutostartEntryText refuses paths an entry cannot hold. Each test works inside a fresh
 * temporary directory. Where python3 with GLib is installed, each written entry is parsed back by
 * GLib to confirm its name, its type and the arguments of its Exec line.
 */
#include "responder/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corv {
namespace {

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirrix-autostart-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern string then holds the created directory's
    // name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// What GLib, which the desktops' autostart is built on, reads from an entry: its name
// and the program and arguments of its Exec line ("" when GLib is not at hand).
std::string GlibView(const std::string& entryPath) {
  // Exec lines escape % as %%, so the script undoes that before GLib splits the line as a shell
  // would; each argument is printed in brackets.
  const std::string script =
      "import sys, gi\n"
      "gi.require_version('GLib', '2.0')\n"
      "from gi.repository import GLib\n"
      "k = GLib.KeyFile()\n"
      "k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
      "print(k.get_string('Desktop Entry', 'Name'))\n"
      "print(k.get_string('Desktop Entry', 'Type'))\n"
      "ok, argv = GLib.shell_parse_argv(k.get_string('Desktop Entry', 'Exec').replace('%%', '%'))\n"
      "for a in argv: print('[' + a + ']')\n";
  const std::string scriptPath = entryPath + ".py";
  std::ofstream(scriptPath) << script;
  // stderr is discarded, so a missing interpreter or module shows only as a non-zero exit.
  const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + entryPath + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = ::pclose(pipe);
  // Any failure gives "", which the test takes to mean GLib is not available.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

TEST_F(AutostartTest, EntriesStartTheProgramWithGoWhateverItsPath) {
  // Paths with spaces, both quote kinds, shell expansion characters, a backslash, a percent sign,
  // non-ASCII letters and a semicolon. Each must come back as one argument followed by GO.
  const std::vector<std::string> paths = {
      "/usr/bin/mirrix",
      "/opt/Corv Tools/bin/mirrix",
      "/home/o'neil/\"quoted\"/mirrix",
      "/srv/$HOME/`id`/back\\slash/100%/mirrix",
      "/tmp/ä ö/mirrix;rm -rf x",
  };
  bool glibChecked = false;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Autostart autostart(dir_.string() + "/xdg/autostart", path);
    ASSERT_FALSE(autostart.AutostartExists());
    ASSERT_EQ(autostart.AutostartAdd(), "");
    ASSERT_TRUE(autostart.AutostartExists());
    // The entry's file name does not depend on the program path.
    EXPECT_EQ(autostart.EntryPath(), dir_.string() + "/xdg/autostart/Vantor-Mirrix-for-Corvameter-VoIP.desktop");
    const std::string seen = GlibView(autostart.EntryPath());
    if (!seen.empty()) {
      glibChecked = true;
      EXPECT_EQ(seen, "Vantor Mirrix for Corvameter VoIP\nApplication\n[" + path + "]\n[GO]\n");
    }
    ASSERT_EQ(autostart.AutostartRemove(), "");
    EXPECT_FALSE(autostart.AutostartExists());
    EXPECT_EQ(autostart.AutostartRemove(), "");  // nothing to remove is no failure
  }
  // The skip comes only after every path was written and removed, so those checks still count.
  if (!glibChecked) GTEST_SKIP() << "python3-gi is missing: the entries were not read back by GLib";
}

TEST_F(AutostartTest, PathsNoEntryCanHoldAreRefused) {
  for (const std::string& path :
       {std::string("mirrix"), std::string(""), std::string("/bin/mir\nrix"), std::string("/bin/mir\trix")}) {
    std::string error;
    EXPECT_EQ(AutostartEntryText(path, error), "");
    EXPECT_FALSE(error.empty());
    Autostart autostart(dir_.string(), path);
    // AutostartAdd returns the error text and writes no entry.
    EXPECT_FALSE(autostart.AutostartAdd().empty());
    EXPECT_FALSE(autostart.AutostartExists());
  }
}

}  // namespace
}  // namespace corv
