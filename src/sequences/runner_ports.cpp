#include "sequences/runner_ports.h"

#include <sys/statvfs.h>

#include <filesystem>

#include "common/file_routines.h"

namespace corv {

std::optional<uint64_t> TStatvfsDiskSpace::FreeKilobytes(const std::string& path) const {
  std::filesystem::path p(NativePath(path.empty() ? std::string(".") : path));
  std::error_code ec;
  // The results folder may not exist before the first save: its drive is the one of the
  // nearest folder above it.
  while (!p.empty() && !std::filesystem::exists(p, ec)) {
    const std::filesystem::path parent = p.parent_path();
    if (parent == p) break;
    p = parent;
  }
  if (p.empty()) p = ".";
  struct statvfs fs {};
  if (statvfs(p.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 1024;
}

TNoRunnerPorts& TNoRunnerPorts::Instance() {
  static TNoRunnerPorts instance;
  return instance;
}

}  // namespace corv
