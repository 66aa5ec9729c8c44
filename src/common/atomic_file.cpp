#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/error_names.h"

namespace corv {

namespace {

std::string Describe(const std::string& what, const std::string& path, int code) {
  return what + " \"" + path + "\": " + std::strerror(code) + " (" + ErrorCodeName(code) + ")";
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view content, std::string& error) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  struct stat oldStat {};
  const bool exists = ::stat(path.c_str(), &oldStat) == 0;
  if (exists && S_ISDIR(oldStat.st_mode)) {
    error = Describe("Cannot write", path, EISDIR);
    return false;
  }
  const bool keepMode = exists && S_ISREG(oldStat.st_mode);

  // A hidden name next to the target: same file system, so the rename is atomic.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // new files: 0666 less the umask
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = Describe("Cannot create a temporary file next to", path, errno);
    return false;
  }
  auto fail = [&](const std::string& what, int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    error = Describe(what, path, code);
    return false;
  };
  // Keep the permission bits of the file we replace: a private file must stay private.
  if (keepMode && ::fchmod(fd, oldStat.st_mode & 07777) != 0) return fail("Cannot set the permissions of", errno);
  if (!WriteAll(fd, content)) return fail("Cannot write", errno);
  if (::fsync(fd) != 0) return fail("Cannot write", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("Cannot write", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("Cannot replace", errno);

  // The rename lives in the folder; without this a crash may still bring back the old
  // file. Not every file system allows it, and the new file is in place anyway.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  error.clear();
  return true;
}

}  // namespace corv
