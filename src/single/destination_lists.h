#pragma once
// The sender's destination lists and destination limits in the program folder:
//   DEST-MAC.TXT, DEST-IP.TXT  one destination per line
//   ADDR-LIM.TXT               one line per destination MAC: the 12 hex digits, a blank,
//                              "MinDelay: " and the delay in ms, then (no separator)
//                              "MaxPacketLength: " and the length
// New destinations also get a line of their text and " 0" in the limits list in memory;
// that list is written only when a limit is stored.
//
// Lists are read whole (a missing file is an empty list) and rewritten atomically, so a
// failed save leaves the old file as it was. Lines end with CR LF.
//
// Window thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

inline constexpr const char* DestMacFileName = "DEST-MAC.TXT";
inline constexpr const char* DestIpFileName = "DEST-IP.TXT";
inline constexpr const char* AddrLimitsFileName = "ADDR-LIM.TXT";

// The lines of a list file without empty lines; empty when the file is missing. A file
// that exists but cannot be read gives false and an error text naming it.
bool LoadDestinationList(const std::string& path, std::vector<std::string>& items, std::string& error);
bool SaveDestinationList(const std::string& path, const std::vector<std::string>& items, std::string& error);

// Blanks and ":" removed, upper case, cut to 12 characters.
std::string NormalizeMacEntry(std::string_view text);
// Exactly 12 hex digits.
bool IsMacText(std::string_view text);
// Four decimal numbers 0..255 separated by dots, nothing else.
bool IsDottedIpv4(std::string_view text);

struct TDestLimit {
  uint32_t MinDelay = 0;         // ms; 0: no limit stored
  uint32_t MaxPacketLength = 0;  // 0 when absent
};

// The delay (digits after "MinDelay: ") and length (digits after "MaxPacketLength: ") of
// one limits line; 0 for a number that is absent.
TDestLimit ParseLimitLine(std::string_view line);
std::string LimitLine(std::string_view macText, uint32_t minDelay, uint32_t maxPacketLength);

class TAddrLimits {
 public:
  bool Load(const std::string& path, std::string& error);
  bool Save(const std::string& path, std::string& error) const;

  // A new destination's placeholder line: text + " 0".
  void AddDestination(std::string_view text);
  // The line whose first 12 characters equal macText; zeros when there is none.
  TDestLimit Get(std::string_view macText) const;
  // Replaces the destination's line or appends one.
  void Store(std::string_view macText, uint32_t minDelay, uint32_t maxPacketLength);

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  int Find(std::string_view macText) const;
  std::vector<std::string> lines_;
};

}  // namespace corv
