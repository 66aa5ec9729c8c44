#pragma once
// The shared file routines: folders, text files opened for
// rewriting or appending, deleting, sizes and times, with one form of failure report.
//
// Every reported failure ends in one error box, shown through the dialogs of the
// services the caller passes, whose text is also kept in LastFileError():
//
//   text CR "( IOResult = " code " \"" ErrorCodeName(code) "\")" " (" dd.mm.yyyy hh:mm:ss ")"
//
// with the date and time of those services' clock. Error codes are errno values.
//
// Paths are used as given, with "/" as the separator; a backslash is an ordinary
// character of a name here. A path from a setting or a pattern, which may be written
// with "\", goes through NativePath first.
//
// Window thread only: LastIoResult and LastFileError are single program-wide values
// and the last call wins.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/services.h"
#include "common/text_file.h"

namespace corv {

// The error code of the last file operation of these routines (0 = success): set by
// every routine that opens, creates, deletes, sizes or reads the times of a file.
int32_t& LastIoResult();
// The last report built by ReportFileError; empty until the first report.
std::string& LastFileError();

// Builds the report of text and code (see above), keeps it in LastFileError and
// shows it in an error box with an OK button.
void ReportFileError(const Services& services, const std::string& text, int32_t code);

// Whether path names an existing folder (an empty one too; a file is no folder;
// symbolic links are followed). The empty path stands for the root folder "/", as the
// system's empty path stands for the root "\" of the current drive.
bool FolderExists(const std::string& path);
// Creates one folder level (mode 0777 less the umask); true at once when it exists.
// A failure is reported as  "path" : CmtCantCreateDir CR (date time)  with its code.
bool CreateFolder(const Services& services, const std::string& path);
// Creates the folder with all missing parents, level by level from the left; stops at
// the first level that cannot be created (reported once, by CreateFolder). A trailing
// "/" is ignored. True when the folder exists at the end.
bool ForceFolders(const Services& services, const std::string& path);

// Opens file for writing at path, created or emptied. A failure is reported as
// path " : " CmtCantWriteFile with its code; false then.
bool RewriteTextFile(const Services& services, TextFile& file, const std::string& path);
// Opens file for writing at the end of path, creating the file when missing. Failures
// as RewriteTextFile.
bool AppendTextFile(const Services& services, TextFile& file, const std::string& path);
// The quiet variants show nothing and leave LastFileError alone: on failure message
// is  path " : " CmtCantWriteFile " , " ErrorCodeName(code)  cut to 200 characters;
// on success it is empty. For the program log, which must not show boxes for its own
// files.
bool RewriteTextFileQuiet(TextFile& file, const std::string& path, std::string& message);
bool AppendTextFileQuiet(TextFile& file, const std::string& path, std::string& message);

// Deletes the file at path. When opening it for reading, closing it or removing it
// fails (a missing file, a folder, a file that cannot be read or removed) the report is
// "I/O Error when trying to delete file " path, always with the code 10000 (its name
// reads "?"); LastIoResult holds the real errno. False then.
bool DeleteFileReporting(const Services& services, const std::string& path);

// The whole content of a file, or why it could not be read.
struct WholeFile {
  std::string Content;      // empty unless Ok()
  int Error = 0;            // the errno of the failed open, status or read; EISDIR for a folder
  bool NotRegular = false;  // neither a regular file nor a folder (a FIFO, a device, a socket)
  bool Ok() const { return Error == 0 && !NotRegular; }
};
// Reads the regular file at path whole, for every reader of whole files of the programs.
// It is opened non-blocking, so that a FIFO put at the path cannot stall the caller, and
// anything but a regular file is refused unread. No report, and LastIoResult is left
// alone: the caller words the failure. Any thread.
WholeFile ReadWholeFileChecked(const std::string& path);

// The whole content of the file at path, as bytes; empty when it cannot be read
// (ReadWholeFileChecked). No report: for files whose absence is normal (system tables,
// optional lists). Any thread.
std::string ReadWholeFile(const std::string& path);

// The size of the file at path in bytes; 0 when it cannot be opened for reading or is
// a folder (LastIoResult then holds the errno, EISDIR for a folder).
uint64_t FileSizeOf(const std::string& path);

struct FileTimes {
  LocalDateTime Creation, LastAccess, LastWrite;
};
// The times of the file or folder at path, in local time. Linux keeps a creation (birth)
// time only on some file systems: where statx reports one it is used, else Creation is
// the time of the last status change (ctime), the nearest the file system knows. False
// (times untouched) when the times cannot be read.
bool GetFileTimes(const std::string& path, FileTimes& times);

// A name from outside (the network, a client's address) as one file name: it may name
// no folder and no parent, so every separator and control character becomes "_", and
// "." or ".." becomes "_".
std::string SafeFileName(std::string_view name);

// A path written with "\" as the separator (from a setting, a pattern, a file of the
// system) with every "\" turned into "/".
std::string NativePath(std::string_view path);

}  // namespace corv
