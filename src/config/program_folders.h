#pragma once
// The program's folders below ProgramDir, fixed and created at start. A folder that
// cannot be created is reported in an error box and replaced by its fall-back, so that
// start-up always goes on.
//
// Window thread only.
#include <string>

#include "common/dialogs.h"

namespace corv {

struct ProgramFolders {
  std::string ProgramDir;   // ends with "/"
  std::string ProfilesDir;  // "Profiles/", else ProgramDir
  std::string ResultsDir;   // "Profiles/Results/", else ProfilesDir
  std::string ConfigDir;    // "ConfigFiles/", else ProgramDir
  std::string ReportDir;    // "Zentrova/", else ProgramDir
};

// Fixes and creates the folders below programDir (which exists); a folder that cannot
// be created is reported in dialogs.
ProgramFolders FixProgramFolders(Dialogs& dialogs, const std::string& programDir);

// The folders fixed at start (empty until FixProgramFolders or SetProgramFolders ran).
const ProgramFolders& Folders();
void SetProgramFolders(const ProgramFolders& folders);

}  // namespace corv
