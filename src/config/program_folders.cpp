/*
 * FixProgramFolders makes sure the program folder path ends in "/" and creates four subfolders
 * below it, each of which falls back to a given folder when it cannot be created. It then stores
 * the result in one function-local static, which Folders returns and SetProgramFolders overwrites.
 * ResultsDir falls back to ProfilesDir, which may itself already be the fall-back ProgramDir.
 */
#include "config/program_folders.h"

#include <filesystem>
#include <system_error>

namespace corv {

namespace {

ProgramFolders& Current() {
  static ProgramFolders folders;
  return folders;
}

// Creates path with its parents; on failure shows message + the path in quotes and
// gives the fall-back.
std::string Create(Dialogs& dialogs, const std::string& path, const char* message, const std::string& fallback) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories reports no error for a path that already exists, so is_directory is what
  // turns away a plain file of that name.
  if (!ec && std::filesystem::is_directory(path, ec)) return path;
  dialogs.Error(std::string(message) + "\"" + path + "\"");
  return fallback;
}

}  // namespace

ProgramFolders FixProgramFolders(Dialogs& dialogs, const std::string& programDir) {
  ProgramFolders f;
  f.ProgramDir = programDir;
  // An empty programDir stays empty, so every folder becomes relative, such as "Profiles/".
  if (!f.ProgramDir.empty() && f.ProgramDir.back() != '/') f.ProgramDir += '/';
  f.ProfilesDir = Create(dialogs, f.ProgramDir + "Profiles/", "Cannot create directory for profiles: ", f.ProgramDir);
  f.ResultsDir = Create(dialogs, f.ProgramDir + "Profiles/Results/",
                        "Cannot create directory for profile results: ", f.ProfilesDir);
  f.ConfigDir =
      Create(dialogs, f.ProgramDir + "ConfigFiles/", "Cannot create directory for configuraion files: ", f.ProgramDir);
  f.ReportDir = Create(dialogs, f.ProgramDir + "Zentrova/", "Cannot create directory for Zentrova: ", f.ProgramDir);
  Current() = f;
  return f;
}

const ProgramFolders& Folders() {
  return Current();
}

void SetProgramFolders(const ProgramFolders& folders) {
  Current() = folders;
}

}  // namespace corv
