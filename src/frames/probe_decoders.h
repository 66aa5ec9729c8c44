#pragma once
// Decoders of the replies to our reverse DNS and NetBIOS node status queries.
//
// The replies come from the network, so nothing in them is trusted: every byte is read
// only after checking that it lies inside the frame, compression pointers are never
// followed, and every loop advances through the frame, so that no frame, however
// malformed, makes a decoder read outside it or run without end. Names and texts are held
// in fixed storage; no decoder allocates.
//
// Choices where the reply formats leave room:
//  - A label byte or a 16-bit number outside the frame ends the decode with the
//    short-frame failure of that decoder.
//  - The first four question labels are numbers of one to three digits with a value up
//    to 255; anything else (an empty label included) is "Invalid Number for IP-Address".
//    The labels listed after "QuestionsStr = " include the failing one.
//  - In the PTR data a compression pointer (a length byte of 192 or more) ends the name.
//  - Name bytes are taken as Latin-1 and held as UTF-8; the name limits count characters.
//  - Hex digits in texts are upper case.
//
// Thread safety: one TProbeDecoder belongs to the thread that calls it (the scanner's
// capture handler); ExtractNetBiosName may be called from any thread.
#include <cstdint>
#include <span>
#include <string_view>

#include "frames/eth_addr.h"
#include "frames/fixed_text.h"

namespace corv {

inline constexpr std::size_t DnsNameMaxChars = 50;
inline constexpr std::size_t NetBiosNameMaxChars = 15;

struct TDnsPtrReply {
  TIpAddress Address{};                  // the address the reply resolves
  TFixedText<2 * DnsNameMaxChars> Name;  // at most 50 characters
};

struct TNbnsStatusReply {
  TIpAddress Source{};  // the frame's IPv4 source
  // One line per name: 15 characters, "<", the suffix as two hex digits, "> ", "GROUP" or
  // "UNIQUE", CR. A frame holds at most 81 names.
  TFixedText<4096> NameTable;
  TFixedText<12> MacText;  // 12 hex digits
};

class TProbeDecoder {
 public:
  // The reply to BuildDnsPtrQuery. On failure the last DNS error text says why; the texts
  // of a wrong identifier, a request or an error code are made only when showErrors holds.
  bool DecodeDnsPtrReply(std::span<const uint8_t> frame, bool showErrors, TDnsPtrReply& reply);
  // The reply to BuildNbnsStatusQuery. A wrong identifier fails without a text; the texts
  // of a request or an error code are made only when showErrors holds.
  bool DecodeNbnsStatusReply(std::span<const uint8_t> frame, bool showErrors, TNbnsStatusReply& reply);

  // The text of the last failure of each decoder; empty after a success.
  std::string_view LastDnsError() const { return dnsError_.View(); }
  std::string_view LastNbnsError() const { return nbnsError_.View(); }

 private:
  TFixedText<1024> dnsError_;
  TFixedText<256> nbnsError_;
};

// The station's name from a node status name table: the first line (its first 60
// characters) holding "UNIQUE" and "<00>" or "<20>" gives its first 15 characters without
// trailing blanks. Empty when no line qualifies.
TFixedText<2 * NetBiosNameMaxChars> ExtractNetBiosName(std::string_view nameTable);

}  // namespace corv
