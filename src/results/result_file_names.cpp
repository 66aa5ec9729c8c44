/*
 * Builds the paths of result files from the settings. GetResultsFileName fills the name pattern's
 * "$" fields from the start time and the filtered sequence name, caps the length after each step,
 * converts separators and drops empty, "." and ".." levels, then puts the results directory in
 * front. The other functions split a path or swap its extension at the last "/" or ".".
 */
#include "results/result_file_names.h"

#include <cstdio>
#include <vector>

#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

// The cap counts UTF-8 characters and is applied again after every replacement, so no expansion
// can push the name past it.
constexpr std::size_t kMaxNameChars = 200;

// Only ASCII letters, digits and the punctuation below are kept; "/", spaces and every byte from
// 128 up (so any non-ASCII letter) are dropped, for example "Test 1/x" becomes "Test1x".
bool KeptInName(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '.':
    case ':':
    case '@':
    case '\\':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~': return true;
    default: return false;
  }
}

std::string Digits(int value, int width) {
  char text[16];
  // Zero-pads to width: Digits(5, 4) gives "0005".
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The relative name with its folder levels joined by "/", without the empty, "." and
// ".." levels: a pattern or a sequence name can name folders below the results
// directory but never climb out of it.
std::string ConfinedRelativeName(std::string_view name) {
  std::string out;
  std::size_t at = 0;
  // Using "<=" handles the text after the last "/"; for example "a//./../b" gives "a/b".
  while (at <= name.size()) {
    std::size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view level = name.substr(at, end - at);
    if (!level.empty() && level != "." && level != "..") {
      if (!out.empty()) out += '/';
      out.append(level);
    }
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string ResultsDirectory(const TResultSettings& settings) {
  std::string dir = NativePath(settings.ProfileResultsDirectory);
  // An empty directory stays empty, so the name is then relative.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string FilterSequenceName(std::string_view sequenceName) {
  std::string out;
  for (char c : sequenceName) {
    if (KeptInName(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

std::string GetResultsFileName(const TResultSettings& settings, std::string_view sequenceName,
                               const LocalDateTime& start) {
  std::string name = Utf8Left(settings.ProfileResultsFilenameFormat, kMaxNameChars);
  name = Utf8Left(ReplaceAll(name, "$Y", Digits(start.Year, 4)), kMaxNameChars);
  name = Utf8Left(ReplaceAll(name, "$M", Digits(start.Month, 2)), kMaxNameChars);
  name = Utf8Left(ReplaceAll(name, "$D", Digits(start.Day, 2)), kMaxNameChars);
  // "$T" becomes six digits, hours, minutes and seconds run together.
  name = Utf8Left(ReplaceAll(name, "$T", Digits(start.Hour, 2) + Digits(start.Minute, 2) + Digits(start.Second, 2)),
                  kMaxNameChars);
  name = Utf8Left(ReplaceAll(name, "$N", FilterSequenceName(sequenceName)), kMaxNameChars);
  // NativePath runs before ConfinedRelativeName, so ".." levels written with "\" are dropped as
  // well.
  return ResultsDirectory(settings) + ConfinedRelativeName(NativePath(name));
}

std::string GetLastResultsFileName(const TResultSettings& settings) {
  return ResultsDirectory(settings) + "LastResults.htm";
}

std::string GetLastResultsTextFileName(const TResultSettings& settings) {
  return ChangeFileExt(GetLastResultsFileName(settings), ".txt");
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts only in the last name part: "dir.v2/file" has no extension and gets one appended.
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(hasExtension ? path.substr(0, dot) : path) + std::string(extension);
}

std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // The trailing "/" is kept: "a/b.htm" gives "a/".
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace corv
