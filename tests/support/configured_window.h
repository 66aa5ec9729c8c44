#pragma once
// A configuration window with settings of its own: the program folders below one
// folder, the settings file, the key folder of the protected password and the
// distribution classes there (so that no test changes the program-wide ones), and the
// TFormConf made on them (support/configured_window_fixture.h offers it to a
// ServicesTest). Header only: for the programs that link the configuration. Window
// thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "common/services.h"
#include "config/distribution_classes.h"
#include "config/form_conf.h"
#include "config/program_folders.h"
#include "config/settings.h"
#include "support/test_settings.h"

namespace corv::testing {

class ConfiguredWindow {
 public:
  // The test's layout below dir (ending with "/"), which is made when missing.
  void UseFolder(const std::string& dir) {
    std::filesystem::create_directories(dir);
    UseTestSettings(dir, Folders, Settings, Classes);
  }
  // The program's own layout below programDir, its folders made as at a start.
  void UseProgramFolders(Dialogs& dialogs, const std::string& programDir) {
    Folders = FixProgramFolders(dialogs, programDir);
    Settings.SetSettingsFile(Folders.ConfigDir + "CORV.INI");
  }
  // Makes the window (again: a new one replaces the one before).
  TFormConf& Open(const Services& services) {
    Conf = std::make_unique<TFormConf>(services, Settings, Folders);
    return *Conf;
  }

  ProgramFolders Folders;
  TSettings Settings;
  TDistributionClasses Classes;
  std::unique_ptr<TFormConf> Conf;
};

}  // namespace corv::testing
