/*
 * Picks the program's writable folder and fills it with the shipped files. ChooseProgramDir only
 * ranks its inputs, and the writability test is passed in to it. ProgramDirForThisProcess gathers
 * those inputs from the environment, /proc/self/exe and the account database, then creates the
 * chosen folder. ShareDirFor finds the shipped files near the executable. CopyMissingResources and
 * RefreshShippedFile then bring those files into the program folder through the whole-file reader
 * and the atomic writer. Folder texts built here end in "/".
 */
#include "common/program_dir.h"

#include "common/atomic_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/error_names.h"
#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace fs = std::filesystem;

namespace {

// An empty text becomes "/", the root folder.
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string Join(const std::string& dir, const std::string& name) {
  return WithSlash(dir) + name;
}

// A folder the user named, made absolute so that a later change of the current folder
// cannot move the program's files.
std::string UserFolder(const std::string& dir, const std::string& current) {
  // With current "/home/u", "data" gives "/home/u/data/". An absolute folder, or an empty current
  // folder, keeps the text as given with a slash added.
  if (dir.empty() || dir[0] == '/' || current.empty()) return WithSlash(dir);
  return WithSlash(Join(current, dir));
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string ErrorText(int code) {
  char buffer[256];
  return std::string(strerror_r(code, buffer, sizeof buffer)) + " (" + ErrorCodeName(code) + ")";
}

std::string ErrorText(const std::error_code& ec) {
  return ec.message() + " (" + ErrorCodeName(ec.value()) + ")";
}

bool IsWritableFolder(const std::string& dir) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder; access checks the real user's
  // rights, not the effective ones.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK) == 0;
}

std::string AccountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int rc;
  // sysconf may give -1 when there is no fixed limit, and then 1024 bytes are tried. On ERANGE the
  // buffer doubles (2048, 4096, ...) until 1 MiB, the last size tried.
  while ((rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc == 0 && found != nullptr && found->pw_dir != nullptr) return found->pw_dir;
  return "";
}

// Copies source to target under a temporary name first; empty on success, else the error.
std::string CopyFileAtomically(const fs::path& source, const fs::path& target) {
  const WholeFile file = ReadWholeFileChecked(source.string());
  if (file.NotRegular) return "Cannot read " + Quoted(source.string()) + ": it is not a regular file";
  if (!file.Ok()) return "Cannot read " + Quoted(source.string()) + ": " + ErrorText(file.Error);
  std::string error;
  WriteFileAtomic(target.string(), file.Content, error);
  return error;
}

}  // namespace

ProgramDirChoice ChooseProgramDir(const ProgramDirInputs& in,
                                  const std::function<bool(const std::string&)>& isWritableDir) {
  static constexpr std::string_view kOption = "--program-dir";
  std::string given;
  std::string note;
  // The last non-empty folder wins: {"a", "", "b"} gives "b". Any empty entry, wherever it stands,
  // sets the note.
  for (const std::string& dir : in.GivenDirs) {
    if (dir.empty()) {
      note = "; " + std::string(kOption) + " without a folder was ignored";
    } else {
      given = dir;
    }
  }
  const std::string env_name = UpperAscii(in.AppName) + "_HOME";

  // A given folder's Reason carries no note; the note is appended only in the later branches.
  if (!given.empty()) return {UserFolder(given, in.CurrentDir), "given by " + std::string(kOption), ""};
  if (!in.EnvHome.empty()) return {UserFolder(in.EnvHome, in.CurrentDir), "given by " + env_name + note, ""};
  if (!in.ExecutableDir.empty() && isWritableDir(in.ExecutableDir)) {
    return {WithSlash(in.ExecutableDir), "the program's own folder, which is writable" + note, ""};
  }
  // A relative XDG_DATA_HOME falls through to Home.
  if (!in.XdgDataHome.empty() && in.XdgDataHome[0] == '/') {
    return {WithSlash(Join(in.XdgDataHome, in.AppName)), "the user's data folder (XDG_DATA_HOME)" + note, ""};
  }
  if (!in.Home.empty()) {
    return {WithSlash(Join(in.Home, ".local/share/" + in.AppName)), "the user's data folder" + note, ""};
  }
  // Reached only when there is no given folder, no environment home, no writable executable
  // folder, no usable XDG folder and no Home. An empty ExecutableDir gives "/" here.
  return {WithSlash(in.ExecutableDir), "the program's own folder, for want of a home folder" + note, ""};
}

std::string ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return WithSlash(exe.parent_path().string());
}

ProgramDirChoice ProgramDirForThisProcess(const std::string& appName, const std::vector<std::string>& givenDirs) {
  ProgramDirInputs in;
  in.AppName = appName;
  in.GivenDirs = givenDirs;
  auto env = [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return std::string(value ? value : "");
  };
  in.EnvHome = env(UpperAscii(appName) + "_HOME");
  in.ExecutableDir = ExecutableDir();
  in.XdgDataHome = env("XDG_DATA_HOME");
  in.Home = env("HOME");
  // An empty HOME falls back to the account's entry, so an unset HOME still leads to the user's
  // data folder rather than the last fallback.
  if (in.Home.empty()) in.Home = AccountHome();
  std::error_code ec;
  // On failure the text is empty, and UserFolder then keeps relative folders relative.
  in.CurrentDir = fs::current_path(ec).string();

  ProgramDirChoice choice = ChooseProgramDir(in, IsWritableFolder);
  // A failed create only fills Error; Dir is still returned and the caller decides what to do.
  if (!fs::is_directory(choice.Dir, ec)) {
    fs::create_directories(choice.Dir, ec);
    if (ec) choice.Error = "Cannot create the program folder " + Quoted(choice.Dir) + ": " + ErrorText(ec);
  }
  return choice;
}

std::string ShareDirFor(const std::string& executableDir, const std::string& appName) {
  if (executableDir.empty()) return "";
  std::error_code ec;
  const fs::path exe_dir(executableDir);
  // With "/opt/x/bin/" and "corv", lexically_normal turns "/opt/x/bin/../share/corv" into
  // "/opt/x/share/corv" without touching the disk.
  const fs::path installed = (exe_dir / ".." / "share" / appName).lexically_normal();
  if (fs::is_directory(installed, ec)) return WithSlash(installed.string());
  fs::path dir = exe_dir;
  // Levels 0 to 3 try four folders: exe/resources, then the same name one, two and three levels
  // up.
  for (int level = 0; level <= 3; ++level) {
    const fs::path resources = (dir / "resources").lexically_normal();
    if (fs::is_directory(resources, ec)) return WithSlash(resources.string());
    dir /= "..";
  }
  return "";
}

std::string ShareDir(const std::string& appName) {
  return ShareDirFor(ExecutableDir(), appName);
}

std::vector<std::string> CopyMissingResources(const std::string& shareDir, const std::string& programDir) {
  std::vector<std::string> errors;
  std::error_code ec;
  if (shareDir.empty() || !fs::is_directory(shareDir, ec)) {
    errors.push_back("Cannot copy the shipped files: the folder " + Quoted(shareDir) + " does not exist");
    return errors;
  }
  const fs::path source_root(shareDir);
  const fs::path target_root(programDir);
  if (!fs::is_directory(target_root, ec)) {
    fs::create_directories(target_root, ec);
    if (ec) {
      errors.push_back("Cannot create " + Quoted(programDir) + ": " + ErrorText(ec));
      return errors;
    }
  }

  fs::recursive_directory_iterator it(source_root, ec);
  // increment(ec) stores an error instead of throwing. The loop then stops and reports the error
  // after it, and the files copied so far stay.
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path& source = it->path();
    const fs::path target = target_root / source.lexically_relative(source_root);
    std::error_code status_ec;
    // symlink_status does not follow links, so any link at the target, even a dangling one, counts
    // as present and is left alone.
    const fs::file_status have = fs::symlink_status(target, status_ec);
    if (it->is_directory(status_ec)) {
      // A folder already present is kept, and recursion continues into it so that missing files
      // below are still copied.
      if (fs::is_directory(target, status_ec)) continue;
      std::error_code create_ec;
      fs::create_directories(target, create_ec);
      // create_directories may report success without a folder when a file has the name.
      if (create_ec || !fs::is_directory(target, status_ec)) {
        errors.push_back("Cannot create " + Quoted(target.string()) + ": " +
                         ErrorText(create_ec ? create_ec : std::make_error_code(std::errc::file_exists)));
        it.disable_recursion_pending();  // nothing below it can be copied either
      }
      continue;
    }
    // Sockets, devices and other non-regular entries are skipped; a link to a regular file passes
    // this test.
    if (!it->is_regular_file(status_ec)) continue;
    if (fs::exists(have)) {
      if (fs::is_directory(have)) {
        errors.push_back("Cannot copy " + Quoted(source.string()) + ": a folder is in the place of the file " +
                         Quoted(target.string()));
      }
      continue;  // the user's copy stays as it is
    }
    const std::string error = CopyFileAtomically(source, target);
    if (!error.empty()) errors.push_back(error);
  }
  if (ec) errors.push_back("Cannot read the folder " + Quoted(shareDir) + ": " + ErrorText(ec));
  return errors;
}

std::string RefreshShippedFile(const std::string& shareDir, const std::string& programDir,
                               const std::string& relativePath) {
  const fs::path source = fs::path(shareDir) / relativePath;
  const fs::path target = fs::path(programDir) / relativePath;
  std::error_code ec;
  // A missing shipped file, or no share folder, is no error and changes nothing.
  if (shareDir.empty() || !fs::is_regular_file(source, ec)) return {};
  const WholeFile shipped = ReadWholeFileChecked(source.string());
  if (!shipped.Ok()) return "Cannot read " + Quoted(source.string()) + ": " + ErrorText(shipped.Error);
  const WholeFile present = ReadWholeFileChecked(target.string());
  // A target that cannot be read, a missing one included, is rewritten; an equal one is not
  // touched.
  if (present.Ok() && present.Content == shipped.Content) return {};
  fs::create_directories(target.parent_path(), ec);
  if (ec) return "Cannot create " + Quoted(target.parent_path().string()) + ": " + ErrorText(ec);
  std::string error;
  WriteFileAtomic(target.string(), shipped.Content, error);
  return error;
}

}  // namespace corv
