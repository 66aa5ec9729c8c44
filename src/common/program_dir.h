#pragma once
// The program's writable home folder (ProgramDir) and the shipped files it starts with.
//
// Every file and folder the programs keep (settings, profiles, results, logs) lies
// below ProgramDir, so it must be writable: the folder of the executable is used only
// when it is (a portable copy or the build tree); an installed program in a system
// folder lives in the user's data folder instead. The files shipped read-only with the
// programs (help pages, the language file, the responder's pages, ...) are installed in
// a share folder and copied into ProgramDir when missing, so that a user's edits of
// them are never overwritten.
//
// Paths of folders returned here end with "/".
//
// Window thread, at start (ProgramDirForThisProcess creates folders; ChooseProgramDir,
// ShareDirFor and CopyMissingResources may be called from any thread).
#include <functional>
#include <string>
#include <vector>

namespace corv {

struct ProgramDirInputs {
  std::string AppName;  // "corv" or "mirrix"
  // The folders given with --program-dir, in the order the command line gave them.
  std::vector<std::string> GivenDirs;
  std::string EnvHome;        // the value of CORV_HOME / MIRRIX_HOME; empty when unset
  std::string ExecutableDir;  // the folder of the executable
  std::string XdgDataHome;    // the value of XDG_DATA_HOME; empty when unset
  std::string Home;           // the user's home folder
  std::string CurrentDir;     // relative folders given by the user are taken from here
};

struct ProgramDirChoice {
  std::string Dir;     // ends with "/"
  std::string Reason;  // why this folder, for the program log
  std::string Error;   // ProgramDirForThisProcess: why the folder could not be created; else empty
};

// The first of: the folder given last in GivenDirs (a relative one is taken from
// CurrentDir); EnvHome (likewise); ExecutableDir when isWritableDir says it is writable;
// XdgDataHome/<app>/ when XdgDataHome is an absolute path (a relative one is ignored, as
// the XDG rules say), else Home/.local/share/<app>/; and, with no home at all,
// ExecutableDir anyway. An empty folder ("--program-dir=") is ignored, and Reason says so.
ProgramDirChoice ChooseProgramDir(const ProgramDirInputs& in,
                                  const std::function<bool(const std::string&)>& isWritableDir);

// The folder of the running executable (from /proc/self/exe); empty when unknown.
std::string ExecutableDir();

// ChooseProgramDir with the folders given on this process's command line (givenDirs, as
// the program's option reader found them) and its environment: CORV_HOME for "corv",
// MIRRIX_HOME for "mirrix" (the upper-case app name and "_HOME"), XDG_DATA_HOME, HOME
// (else the home folder of the user's account). Creates the chosen folder with its
// parents when missing; Error says when it cannot.
ProgramDirChoice ProgramDirForThisProcess(const std::string& appName, const std::vector<std::string>& givenDirs);

// Where the shipped files of appName are: <exe dir>/../share/<app>/ when that folder
// exists, which is where an install puts them beside bin/ and where a build puts them
// beside its bin/ and tests/ folders (wherever the build folder lies); else a folder
// "resources" in the executable's folder or up to three folders above it (a build
// folder inside the source tree whose share/ was not made). Empty when there is
// neither.
std::string ShareDirFor(const std::string& executableDir, const std::string& appName);
std::string ShareDir(const std::string& appName);  // ShareDirFor(ExecutableDir(), appName)

// Copies every file below shareDir that is missing in programDir, creating the
// sub-folders it needs. Files that exist are left exactly as they are, since the user
// may have changed them. Each copy is written under a temporary name and renamed into
// place, so an interrupted copy is never taken for a complete file later. Returns one
// error text per file or folder that could not be copied or created; empty on success.
std::vector<std::string> CopyMissingResources(const std::string& shareDir, const std::string& programDir);

// A shipped file that is a build product, not a user's document (the responder the web
// server hands out): the program folder's copy is replaced, atomically, whenever its
// content differs from the shipped one, so that it always matches this build. Nothing
// happens when the shipped file is missing. Returns an error text, empty on success.
std::string RefreshShippedFile(const std::string& shareDir, const std::string& programDir,
                               const std::string& relativePath);

}  // namespace corv
