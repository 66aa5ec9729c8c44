/*
 * Loads, extends and saves the entries of an address field's drop-down history, keeping only lines
 * that parse as IPv4 addresses.
 */
#include "config/address_history.h"

#include <algorithm>

#include "common/atomic_file.h"
#include "common/file_routines.h"
#include "common/text.h"
#include "frames/eth_addr.h"

namespace corv {

std::vector<std::string> ParseAddressHistory(std::string_view content) {
  std::vector<std::string> result;
  for (std::string_view raw : SplitLines(content)) {
    const std::string line = Trim(raw);
    TIpAddress ip{};
    // Lines that fail TextToIp, including empty ones, are dropped silently; the trimmed text is
    // kept as typed.
    if (TextToIp(line, ip)) result.push_back(line);
  }
  return result;
}

std::vector<std::string> LoadAddressHistory(const std::string& path) {
  return ParseAddressHistory(ReadWholeFile(path));
}

bool AddToAddressHistory(std::vector<std::string>& history, const std::string& text) {
  // The duplicate test compares the untrimmed text exactly, so an entry that differs only in
  // blanks counts as new. Validity is not checked here, so an invalid entry is saved but dropped
  // on the next load.
  if (Trim(text).empty() || std::find(history.begin(), history.end(), text) != history.end()) return false;
  history.push_back(text);
  return true;
}

bool SaveAddressHistory(const std::string& path, const std::vector<std::string>& history, std::string& error) {
  std::string content;
  for (const std::string& entry : history) content += entry + "\r\n";
  return WriteFileAtomic(path, content, error);
}

}  // namespace corv
