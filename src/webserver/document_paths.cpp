#include "webserver/document_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>
#include <cstdlib>
#include <memory>
#include <optional>

namespace corv {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when a segment of path (between slashes) is "..".
bool HasParentSegment(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The entry of folder whose name equals name without regard to ASCII letter case; the
// exact name when it exists, else the first such name in byte order, so that the choice
// does not depend on the order the file system lists them in.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, const std::string& name) {
  struct stat info {};
  if (::lstat((folder + "/" + name).c_str(), &info) == 0) return name;
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string candidate(entry->d_name);
    if (candidate == "." || candidate == ".." || ::strcasecmp(candidate.c_str(), name.c_str()) != 0) continue;
    if (!found || candidate < *found) found = candidate;
  }
  return found;
}

// path (decoded, "/" separated, no ".." segment) below folder with each segment matched
// without regard to letter case, as the download folder's names are meant ("Mirrix.Exe"
// fetched as "/mirrix.exe"); nothing when a segment has no match.
std::optional<std::string> PathIgnoringCase(const std::string& folder, const std::string& path) {
  std::string resolved = folder;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    const std::optional<std::string> entry = EntryIgnoringCase(resolved, segment);
    if (!entry) return std::nullopt;
    resolved += "/" + *entry;
  }
  // A trailing slash still asks for a folder.
  if (!path.empty() && path.back() == '/') resolved += "/";
  return resolved;
}

}  // namespace

std::string RequestPathWithoutQuery(const std::string& requestPath) {
  return requestPath.substr(0, requestPath.find_first_of("?#"));
}

bool PercentDecodeOnce(const std::string& text, std::string& out) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  out = std::move(decoded);
  return true;
}

TDocumentPath ResolveDocumentPath(const std::string& documentDirRealPath, const std::string& requestPath,
                                  const std::string& defaultDocument) {
  TDocumentPath result;
  const std::string raw = RequestPathWithoutQuery(requestPath);
  std::string path;
  // Only origin paths: an absolute URI, "*" or an empty target names no file of ours.
  if (raw.empty() || raw[0] != '/' || !PercentDecodeOnce(raw, path)) {
    result.Refusal = TDocumentRefusal::Malformed;
    return result;
  }
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos || HasParentSegment(path)) {
    result.Refusal = TDocumentRefusal::Forbidden;
    return result;
  }
  if (path.find_first_not_of('/') == std::string::npos) path = "/" + defaultDocument;

  // Names are matched without regard to letter case; the real path is checked below.
  const std::string candidate = PathIgnoringCase(documentDirRealPath, path).value_or(documentDirRealPath + path);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(candidate.c_str(), nullptr), &std::free);
  if (!real) {
    result.Refusal = TDocumentRefusal::NotFound;
    return result;
  }
  const std::string realPath(real.get());
  // Strictly below the folder: the folder itself, or a sibling whose name merely starts
  // with the folder's ("/srv/doc-old" beside "/srv/doc"), is outside.
  if (realPath.size() <= documentDirRealPath.size() + 1 ||
      realPath.compare(0, documentDirRealPath.size(), documentDirRealPath) != 0 ||
      realPath[documentDirRealPath.size()] != '/') {
    result.Refusal = realPath == documentDirRealPath ? TDocumentRefusal::NotAFile : TDocumentRefusal::OutsideFolder;
    return result;
  }
  struct stat info {};
  if (::stat(realPath.c_str(), &info) != 0) {
    result.Refusal = TDocumentRefusal::NotFound;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Refusal = TDocumentRefusal::NotAFile;
    return result;
  }
  result.RealPath = realPath;
  result.Refusal = TDocumentRefusal::None;
  return result;
}

}  // namespace corv
