/*
 * Writes, tests and deletes the responder's XDG autostart entry. AutostartEntryText checks the
 * program path and builds the entry text, quoting the path for the Exec key; Autostart keeps the
 * folder and path, derives the entry's file name and adds or removes the file. Failures come back
 * as text naming the path, the system's message and the error code's name, and an empty string
 * means success.
 */
#include "responder/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/atomic_file.h"
#include "common/error_names.h"

namespace corv {

namespace {

// Gives text such as Cannot delete "/x": message (name).
std::string SystemError(const std::string& what, const std::string& path, int code) {
  return what + " \"" + path + "\": " + std::strerror(code) + " (" + ErrorCodeName(code) + ")";
}

// An argument of the Exec key: in double quotes, with '"', '`', '$' and '\' escaped by
// a backslash, '%' doubled (field codes); then the string escape of the file format
// doubles every backslash once more.
std::string ExecArgument(const std::string& arg) {
  // Example: the argument /a$b becomes "/a\$b" in quotes, and the second pass doubles the
  // backslash to "/a\\$b".
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string AutostartEntryText(const std::string& programPath, std::string& error) {
  error.clear();
  // A relative path or an empty one is refused before any character check.
  if (programPath.empty() || programPath.front() != '/') {
    error = "The program's path is not absolute: \"" + programPath + "\"";
    return {};
  }
  for (unsigned char c : programPath) {
    // Catches line breaks too, since they are control characters; one would end the Exec line.
    if (c < 0x20 || c == 0x7F) {
      error = "The program's path holds a control character: \"" + programPath + "\"";
      return {};
    }
  }
  return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + Autostart::kEntryName + "\n" +
         "Comment=Corvameter UDP Echo\n" + "Exec=" + ExecArgument(programPath) + " GO\n" + "Terminal=false\n" +
         "X-GNOME-Autostart-enabled=true\n";
}

Autostart::Autostart(std::string folder, std::string programPath)
    : folder_(std::move(folder)), programPath_(std::move(programPath)) {
  // Adds the slash so EntryPath can append the file name directly; an empty folder stays empty.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string Autostart::EntryPath() const {
  std::string name = kEntryName;
  for (char& c : name) {
    if (c == ' ') c = '-';
  }
  return folder_ + name + ".desktop";
}

bool Autostart::AutostartExists() const {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as present; a directory or a failing
  // stat reads as absent.
  return ::stat(EntryPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Autostart::AutostartAdd() const {
  std::string error;
  const std::string content = AutostartEntryText(programPath_, error);
  if (!error.empty()) return error;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Returns the failure text with the error code create_directories gave.
  if (ec) return SystemError("Cannot create the folder", folder_, ec.value());
  if (!WriteFileAtomic(EntryPath(), content, error)) return error;
  return {};
}

std::string Autostart::AutostartRemove() const {
  const std::string path = EntryPath();
  struct stat st {};
  // lstat so that a symbolic link itself is deleted, not its target; a missing entry counts as
  // removed.
  if (::lstat(path.c_str(), &st) != 0) return {};  // nothing to remove
  // A directory is reported with EISDIR instead of calling unlink on it.
  if (S_ISDIR(st.st_mode)) return SystemError("Cannot delete", path, EISDIR);
  if (::unlink(path.c_str()) != 0) return SystemError("Cannot delete", path, errno);
  return {};
}

}  // namespace corv
