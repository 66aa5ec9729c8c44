/*
 * Reads, writes and checks the sender's destination lists, and keeps the limits list as raw lines
 * in memory. Loading reads a file whole through ReadWhole and keeps its trimmed, non-empty lines.
 * Saving ends every line with CR LF and hands the text to WriteFileAtomic. TAddrLimits finds a
 * destination by the first 12 characters of a line, and it reads or rebuilds that line with
 * ParseLimitLine and LimitLine.
 */
#include "single/destination_lists.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

// A missing path returns true with missing set, leaving content and error as they were. A
// directory or other non-regular path, or a failed read, returns false with an error text that
// names the path.
bool ReadWhole(const std::string& path, std::string& content, bool& missing, std::string& error) {
  std::error_code ec;
  missing = !std::filesystem::exists(path, ec);
  if (missing) return true;
  WholeFile file = ReadWholeFileChecked(path);
  if (file.NotRegular || file.Error == EISDIR) {
    error = "Cannot read \"" + path + "\": it is not a file";
    return false;
  }
  if (!file.Ok()) {
    error = "Cannot read \"" + path + "\": " + std::strerror(file.Error);
    return false;
  }
  content = std::move(file.Content);
  return true;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The decimal digits right after marker in line; 0 when the marker or the digits are
// missing, saturating instead of wrapping.
uint32_t NumberAfter(std::string_view line, std::string_view marker) {
  // Only the first occurrence of marker counts, and the digits must follow it directly.
  const std::size_t at = line.find(marker);
  if (at == std::string_view::npos) return 0;
  uint64_t value = 0;
  // The scan stops at the first non-digit. For "AABBCCDDEEFF MinDelay: 20MaxPacketLength: 1514"
  // the marker "MinDelay: " gives 20, because the scan halts at the M. Digits whose value passes
  // UINT32_MAX give UINT32_MAX.
  for (std::size_t i = at + marker.size(); i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(line[i] - '0');
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

bool LoadDestinationList(const std::string& path, std::vector<std::string>& items, std::string& error) {
  std::string content;
  bool missing = false;
  if (!ReadWhole(path, content, missing, error)) return false;
  // items is cleared only after a successful read, so a failed load leaves the caller's list
  // unchanged.
  items.clear();
  ForEachLine(content, [&](std::string_view line) {
    std::string entry = Trim(line);
    if (!entry.empty()) items.push_back(std::move(entry));
  });
  return true;
}

bool SaveDestinationList(const std::string& path, const std::vector<std::string>& items, std::string& error) {
  std::string content;
  // Every item, the last one included, ends with CR LF. An empty list writes an empty file.
  for (const std::string& item : items) content += item + "\r\n";
  return WriteFileAtomic(path, content, error);
}

std::string NormalizeMacEntry(std::string_view text) {
  // For example, "aa:bb:cc:dd:ee:ff" becomes "AABBCCDDEEFF". Longer text is cut to 12 characters;
  // shorter text stays short and then fails IsMacText.
  std::string mac = UpperAscii(RemoveChar(RemoveChar(text, ' '), ':'));
  if (mac.size() > 12) mac.resize(12);
  return mac;
}

bool IsMacText(std::string_view text) {
  if (text.size() != 12) return false;
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

bool IsDottedIpv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

TDestLimit ParseLimitLine(std::string_view line) {
  return {NumberAfter(line, "MinDelay: "), NumberAfter(line, "MaxPacketLength: ")};
}

std::string LimitLine(std::string_view macText, uint32_t minDelay, uint32_t maxPacketLength) {
  return std::string(macText) + " MinDelay: " + std::to_string(minDelay) +
         "MaxPacketLength: " + std::to_string(maxPacketLength);
}

bool TAddrLimits::Load(const std::string& path, std::string& error) {
  std::vector<std::string> lines;
  if (!LoadDestinationList(path, lines, error)) return false;
  // lines_ is replaced only when the load succeeded.
  lines_ = std::move(lines);
  return true;
}

bool TAddrLimits::Save(const std::string& path, std::string& error) const {
  return SaveDestinationList(path, lines_, error);
}

void TAddrLimits::AddDestination(std::string_view text) {
  // A placeholder line has no "MinDelay: ", so Get on it gives zeros.
  lines_.push_back(std::string(text) + " 0");
}

int TAddrLimits::Find(std::string_view macText) const {
  // Text shorter than 12 characters never matches, so Store with such text appends a new line.
  if (macText.size() < 12) return -1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].size() >= 12 && std::string_view(lines_[i]).substr(0, 12) == macText.substr(0, 12)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TDestLimit TAddrLimits::Get(std::string_view macText) const {
  const int i = Find(macText);
  return i < 0 ? TDestLimit{} : ParseLimitLine(lines_[static_cast<std::size_t>(i)]);
}

void TAddrLimits::Store(std::string_view macText, uint32_t minDelay, uint32_t maxPacketLength) {
  // Only the first 12 characters of macText go into the line, and Find also compares only those
  // 12.
  std::string line = LimitLine(macText.substr(0, 12), minDelay, maxPacketLength);
  const int i = Find(macText);
  if (i < 0) {
    lines_.push_back(std::move(line));
  } else {
    lines_[static_cast<std::size_t>(i)] = std::move(line);
  }
}

}  // namespace corv
