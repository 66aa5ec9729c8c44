/*
 * Tests how FixProgramFolders derives the folders from a home folder: it adds the trailing slash,
 * creates each folder and keeps the result for Folders(). A file standing where a folder belongs
 * makes that folder fall back to the home folder, with one error message per folder, and the
 * results folder follows the profiles folder it lies in. The start-parameter helpers are checked
 * as well: the /INI: settings file, the ECHO switch, the PROFILE: name and the path built from it.
 */
#include "config/program_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/start_parameters.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class ProgramFoldersTest : public ServicesTest {};

TEST_F(ProgramFoldersTest, CreatesAllFoldersBelowTheProgramFolder) {
  const std::string home = dir_.string();  // without trailing "/": it is added
  const ProgramFolders f = FixProgramFolders(dialogs_, home);
  EXPECT_EQ(f.ProgramDir, home + "/");
  EXPECT_EQ(f.ProfilesDir, home + "/Profiles/");
  EXPECT_EQ(f.ResultsDir, home + "/Profiles/Results/");
  EXPECT_EQ(f.ConfigDir, home + "/ConfigFiles/");
  EXPECT_EQ(f.ReportDir, home + "/Zentrova/");
  // Creating the results folder also creates the profiles folder it lies in.
  for (const auto& d : {f.ResultsDir, f.ConfigDir, f.ReportDir}) EXPECT_TRUE(std::filesystem::is_directory(d)) << d;
  EXPECT_TRUE(dialogs_.Messages.empty());
  // FixProgramFolders also stores its result program-wide, where Folders() reads it.
  EXPECT_EQ(Folders().ConfigDir, f.ConfigDir);
}

TEST_F(ProgramFoldersTest, FolderInTheWayFallsBackWithItsMessage) {
  const std::string home = dir_.string() + "/";
  // Files where the folders should be: none of them can be created.
  WriteFile(home + "Profiles", "x");
  WriteFile(home + "ConfigFiles", "x");
  WriteFile(home + "Zentrova", "x");
  // With files in the way, every folder falls back to the home folder as given.
  const ProgramFolders f = FixProgramFolders(dialogs_, home);
  EXPECT_EQ(f.ProfilesDir, home);
  EXPECT_EQ(f.ResultsDir, home);  // the results fall back to the (fallen back) profiles folder
  EXPECT_EQ(f.ConfigDir, home);
  EXPECT_EQ(f.ReportDir, home);
  // One message per folder, in the order profiles, results, configuration, report. The results
  // folder fails too, because it would lie below the blocked profiles folder.
  ASSERT_EQ(dialogs_.Messages.size(), 4u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Cannot create directory for profiles: \"" + home + "Profiles/\"");
  EXPECT_EQ(dialogs_.Messages[1].Text,
            "Cannot create directory for profile results: \"" + home + "Profiles/Results/\"");
  EXPECT_EQ(dialogs_.Messages[2].Text, "Cannot create directory for configuraion files: \"" + home + "ConfigFiles/\"");
  EXPECT_EQ(dialogs_.Messages[3].Text, "Cannot create directory for Zentrova: \"" + home + "Zentrova/\"");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(ReadFile(home + "Profiles"), "x");  // nothing in the way is touched
}

TEST(StartParameters, IniEchoAndProfile) {
  using P = std::vector<std::string>;
  struct Case {
    P params;
    std::string ini;
  } cases[] = {
      {{}, ""},
      {{"ECHO"}, ""},
      {{"/ini:/home/op/Test/A.ini"}, "/home/op/Test/A.ini"},  // name found in any case, path keeps its case
      {{"echo", "/INI:conf/b.INI", "PROFILE:x"}, "conf/b.INI"},
      {{"/INI:/tmp/with", "blank.ini"}, "/tmp/with"},  // a path ends at the next blank
      {{"/INI:/tmp/a b.ini"}, "/tmp/a"},
      {{"/INI:"}, ""},
  };
  // The path is taken up to the first blank, and an empty path after /INI: gives "".
  for (const auto& c : cases) EXPECT_EQ(SettingsFileFromCommandLine(c.params), c.ini);

  EXPECT_TRUE(HasEchoParameter({"x", "echo"}));
  EXPECT_TRUE(HasEchoParameter({"Echo"}));
  // ECHO counts only as a whole parameter, in any case. ECHOES and a profile named ECHO do not.
  EXPECT_FALSE(HasEchoParameter({"ECHOES", "PROFILE:ECHO"}));

  EXPECT_FALSE(ProfileParameter({"ECHO"}).has_value());
  EXPECT_EQ(ProfileParameter({"profile:Night.nts"}).value(), "Night.nts");
  // An empty profile name is present as "", which is not the same as an absent parameter.
  EXPECT_EQ(ProfileParameter({"PROFILE:"}).value(), "");
  EXPECT_EQ(ProfileFilePath("Night.nts", "/p/Profiles/"), "/p/Profiles/Night.nts");
  EXPECT_EQ(ProfileFilePath("", "/p/Profiles/"), "/p/Profiles/");  // names the folder itself
  // An absolute profile path is kept as it stands. A bare name is joined to the profiles folder.
  EXPECT_EQ(ProfileFilePath("/srv/seq/a.nts", "/p/Profiles/"), "/srv/seq/a.nts");
}

}  // namespace
}  // namespace corv::testing
