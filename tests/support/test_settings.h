#pragma once
// Settings of a test's own, below its temporary folder: the folders a configuration
// window takes its default file names from, the settings file, the key folder of the
// protected password and the distribution classes (so that no test changes the
// program-wide ones). Header only: for the test programs that link the settings.
#include <string>

#include "config/distribution_classes.h"
#include "config/program_folders.h"
#include "config/settings.h"

namespace corv::testing {

// dir ends with "/".
inline void UseTestSettings(const std::string& dir, ProgramFolders& folders, TSettings& settings,
                            TDistributionClasses& classes) {
  folders.ProgramDir = dir;
  folders.ProfilesDir = dir + "Profiles/";
  folders.ResultsDir = dir + "Profiles/Results/";
  folders.ReportDir = dir + "Zentrova/";
  folders.ConfigDir = dir + "ConfigFiles/";
  settings.SetSettingsFile(dir + "CORV.INI");
  settings.Passwords = PasswordStore(dir + "keys/");
  settings.Distribution = &classes;
}

}  // namespace corv::testing
