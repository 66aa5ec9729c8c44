/*
 * Builds and splits list entries of the form name(address): the first "(" and the first ")" after
 * it enclose a dotted IPv4 address checked by TextToIp.
 */
#include "frames/display_name.h"

namespace corv {

namespace {

// The position of "(" and the address between it and the first ")" after it.
bool SplitEntry(std::string_view entry, std::size_t& open, TIpAddress& address) {
  // Only the first "(" counts, so a name that itself contains "(" makes the entry fail to split.
  open = entry.find('(');
  if (open == std::string_view::npos) return false;
  const std::size_t close = entry.find(')', open + 1);
  if (close == std::string_view::npos) return false;
  TIpAddress parsed = NoIp;
  if (!TextToIp(entry.substr(open + 1, close - open - 1), parsed)) return false;
  address = parsed;
  return true;
}

}  // namespace

std::string DisplayNameFor(std::string_view name, const std::string& ipText) {
  if (name.empty() || name == ipText) return ipText;
  return std::string(name) + "(" + ipText + ")";
}

std::string DisplayNameHost(std::string_view entry) {
  std::size_t open = 0;
  TIpAddress address = NoIp;
  if (!SplitEntry(entry, open, address)) return std::string(entry);
  return std::string(entry.substr(0, open));
}

bool DisplayNameAddress(std::string_view entry, TIpAddress& address) {
  std::size_t open = 0;
  return SplitEntry(entry, open, address);
}

}  // namespace corv
