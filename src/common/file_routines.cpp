#include "common/file_routines.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/error_names.h"
#include "common/text.h"
#include "common/vocabulary.h"

namespace corv {

namespace {

// The quiet variants cut their text to this many characters.
constexpr std::size_t kQuietMessageCapacity = 200;
// The code every delete failure is reported with (the system's own choice: it is no
// operating-system code, so its name reads "?").
constexpr int32_t kDeleteErrorCode = 10000;

std::string NowText(const Services& services) {
  return services.clock.Now().DateTimeText();
}

std::string CantWriteText(const std::string& path) {
  return path + " : " + Vocabulary("CmtCantWriteFile");
}

// Opens file with open (rewrite or append), keeps the result in LastIoResult and
// reports a failure through services unless message is given, in which case it
// receives the quiet text (and services is not needed).
template <typename OpenFn>
bool OpenText(const Services* services, TextFile& file, const std::string& path, OpenFn open, std::string* message) {
  const int code = (file.*open)(path);
  LastIoResult() = code;
  if (message != nullptr) message->clear();
  if (code == 0) return true;
  if (message != nullptr) {
    *message = Utf8Left(CantWriteText(path) + " , " + ErrorCodeName(code), kQuietMessageCapacity);
  } else {
    ReportFileError(*services, CantWriteText(path), code);
  }
  return false;
}

int OpenReadOnly(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

LocalDateTime ToLocal(const struct statx_timestamp& t) {
  return LocalDateTimeFromEpoch(t.tv_sec, static_cast<int>(t.tv_nsec / 1000000));
}

}  // namespace

int32_t& LastIoResult() {
  static int32_t value = 0;
  return value;
}

std::string& LastFileError() {
  static std::string value;
  return value;
}

void ReportFileError(const Services& services, const std::string& text, int32_t code) {
  LastFileError() = text + "\r" + "( IOResult = " + std::to_string(code) + " \"" + ErrorCodeName(code) + "\")" + " (" +
                    NowText(services) + ")";
  services.dialogs.Message(MsgIcon::Error, LastFileError());
}

bool FolderExists(const std::string& path) {
  // The system searches the folder for "*.*" and finds at least "." in any folder
  // it can see; stat tells the same without listing it.
  struct stat st {};
  const std::string folder = path.empty() ? std::string("/") : path;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const Services& services, const std::string& path) {
  if (FolderExists(path)) return true;
  const int code = ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
  LastIoResult() = code;
  if (code == 0) return true;
  ReportFileError(services,
                  "\"" + path + "\" : " + Vocabulary("CmtCantCreateDir") + "\r" + "(" + NowText(services) + ")", code);
  return false;
}

bool ForceFolders(const Services& services, const std::string& path) {
  if (FolderExists(path)) return true;
  std::string folder = path;
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  // Every level before a "/" first; an absolute path starts with the empty part, the
  // root, which exists.
  for (std::size_t i = folder.find('/'); i != std::string::npos; i = folder.find('/', i + 1)) {
    if (!CreateFolder(services, folder.substr(0, i))) return false;
  }
  return CreateFolder(services, folder);
}

bool RewriteTextFile(const Services& services, TextFile& file, const std::string& path) {
  return OpenText(&services, file, path, &TextFile::OpenForRewrite, nullptr);
}

bool AppendTextFile(const Services& services, TextFile& file, const std::string& path) {
  // The system rewrites a missing file and appends to an existing one; opening for
  // appending with O_CREAT does both in one step.
  return OpenText(&services, file, path, &TextFile::OpenForAppend, nullptr);
}

bool RewriteTextFileQuiet(TextFile& file, const std::string& path, std::string& message) {
  return OpenText(nullptr, file, path, &TextFile::OpenForRewrite, &message);
}

bool AppendTextFileQuiet(TextFile& file, const std::string& path, std::string& message) {
  return OpenText(nullptr, file, path, &TextFile::OpenForAppend, &message);
}

bool DeleteFileReporting(const Services& services, const std::string& path) {
  // As the system: open for reading, close, erase; any of the three failing is one
  // report. unlink refuses a folder (EISDIR), as erasing a file does.
  int code = 0;
  const int fd = OpenReadOnly(path);
  if (fd < 0) {
    code = errno;
  } else if (::close(fd) != 0) {
    code = errno;
  } else if (::unlink(path.c_str()) != 0) {
    code = errno;
  }
  LastIoResult() = code;
  if (code == 0) return true;
  ReportFileError(services, "I/O Error when trying to delete file " + path, kDeleteErrorCode);
  return false;
}

uint64_t FileSizeOf(const std::string& path) {
  const int fd = OpenReadOnly(path);
  if (fd < 0) {
    LastIoResult() = errno;
    return 0;
  }
  struct stat st {};
  uint64_t size = 0;
  if (::fstat(fd, &st) != 0) {
    LastIoResult() = errno;
  } else if (S_ISDIR(st.st_mode)) {
    // Linux opens a folder for reading; the system's file open does not.
    LastIoResult() = EISDIR;
  } else {
    LastIoResult() = 0;
    size = static_cast<uint64_t>(st.st_size);
  }
  ::close(fd);
  return size;
}

bool GetFileTimes(const std::string& path, FileTimes& times) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    LastIoResult() = errno;
    return false;
  }
  LastIoResult() = 0;
  times.Creation = ToLocal((sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime);
  times.LastAccess = ToLocal(sx.stx_atime);
  times.LastWrite = ToLocal(sx.stx_mtime);
  return true;
}

std::string NativePath(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

WholeFile ReadWholeFileChecked(const std::string& path) {
  WholeFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    file.Error = errno;
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.Error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    file.Error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    file.NotRegular = true;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        file.Error = errno;
        file.Content.clear();
        break;
      }
      file.Content.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return file;
}

std::string ReadWholeFile(const std::string& path) {
  return ReadWholeFileChecked(path).Content;
}

std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  if (safe == "." || safe == "..") safe = "_";
  return safe;
}

}  // namespace corv
