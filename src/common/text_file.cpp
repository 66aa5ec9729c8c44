#include "common/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace corv {

TextFile::~TextFile() {
  Close();
}

TextFile::TextFile(TextFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)), path_(std::move(other.path_)) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
    path_ = std::move(other.path_);
  }
  return *this;
}

int TextFile::OpenForRewrite(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

int TextFile::OpenForAppend(const std::string& path) {
  // O_APPEND puts every write at the end, also when another writer appends to the
  // same file meanwhile; O_CREAT makes a missing file as a rewrite would, without
  // the race of testing for it first.
  return Open(path, O_WRONLY | O_CREAT | O_APPEND);
}

int TextFile::Open(const std::string& path, int flags) {
  Close();
  path_ = path;
  error_ = 0;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = errno;
    return error_;
  }
  fd_ = fd;
  return 0;
}

bool TextFile::Write(std::string_view text) {
  if (fd_ < 0) {
    Fail(EBADF);
    return false;
  }
  if (error_ != 0) return false;
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    if (n == 0) {  // a regular file or device that takes nothing: treat as full
      Fail(ENOSPC);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TextFile::WriteLine(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 2);
  text.append(line);
  text.append("\r\n");
  return Write(text);
}

bool TextFile::Close() {
  if (fd_ < 0) return true;
  // Linux releases the descriptor even when close reports an error (EINTR included),
  // so it is never retried.
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    Fail(errno);
    return false;
  }
  return true;
}

}  // namespace corv
