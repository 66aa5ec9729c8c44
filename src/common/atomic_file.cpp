#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "common/error_names.h"

namespace corv {

namespace {

std::string Reason(const std::string& what, const std::string& path, int code) {
  return what + " " + path + ": " + std::strerror(code) + " (" + ErrorCodeName(code) + ")";
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view content, std::string& error) {
  mode_t mode = 0644;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = Reason("Cannot write", path, EISDIR);
      return false;
    }
    mode = st.st_mode & 07777;
  }
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = Reason("Cannot create a temporary file for", path, errno);
    return false;
  }
  int code = 0;
  std::size_t done = 0;
  while (done < content.size() && code == 0) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno != EINTR) code = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (code == 0 && fchmod(fd, mode) != 0) code = errno;
  if (code == 0 && fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && rename(temp.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    unlink(temp.c_str());
    error = Reason("Cannot write", path, code);
    return false;
  }
  error.clear();
  return true;
}

}  // namespace corv
