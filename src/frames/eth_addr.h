#pragma once
// MAC and IPv4 address helpers.
//
// Addresses are held as raw bytes in wire order. Both records are trivially copyable
// aggregates that fit into fixed frame buffers and ring-queue slots; the byte-level
// operations (comparisons, prefix and subnet arithmetic, conversions between the two
// IPv4 forms) neither allocate nor throw. Only the operations that produce text return
// a std::string.
//
// Choices made where the address forms leave room (all covered by tests):
//  - TextToIp accepts leading zeros and reads every number as decimal ("010.001.000.005"
//    is 10.1.0.5, the text IpToPaddedText produces and the address files contain; "010"
//    is never octal). Each number has one to three digits.
//  - TextToIp does not trim: a blank (or any other character that is not a digit or ".")
//    anywhere in the text makes it fail. Callers that read padded fields trim first.
//    Signs, empty numbers ("1..2.3"), a trailing "." and more or fewer than four
//    numbers fail as well.
//  - BitsToByte of a text that is longer than eight characters or contains a character
//    other than "0" and "1" is invalid and gives 0 (as HexToByte gives 0 for a character
//    that is not a hex digit). The empty text gives 0.
//  - TextToMac and HexToIp read exactly 12 resp. 8 hex digits; no blanks or separators.
//    The two special texts of TextToMac must match exactly, with the trailing blank of
//    "All multic. ".
//  - MacToDashText applies its rule to whatever MacToText gives, so the two special
//    texts get dashes as well ("al-l -mu-lt-ic-. ", "<n-o -ad-dr-es-s>"); no dash follows
//    the last character.
//  - FillHostBits treats the character '1' as "set" and any other character as "clear";
//    n of 32 or more leaves the address unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corv {

// 6 bytes in wire order.
struct TMacAddress {
  std::array<uint8_t, 6> b;

  friend constexpr bool operator==(const TMacAddress&, const TMacAddress&) = default;
};

// 4 bytes in wire order, first octet first. 0.0.0.0 means "no address".
struct TIpAddress {
  std::array<uint8_t, 4> b;

  friend constexpr bool operator==(const TIpAddress&, const TIpAddress&) = default;
};

// The two bytes of an Ethernet type field in wire order (high byte first).
using TEtherType = std::array<uint8_t, 2>;

constexpr TEtherType EtherTypeBytes(uint16_t value) {
  return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
}
constexpr uint16_t EtherTypeValue(const TEtherType& t) {
  return static_cast<uint16_t>((t[0] << 8) | t[1]);
}

// Named constants.
inline constexpr TMacAddress NoMac{{0x00, 0x00, 0xFB, 0xFE, 0xFE, 0xFE}};  // unknown MAC (not six zeros)
inline constexpr TMacAddress BroadcastMac{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
inline constexpr TMacAddress AllMulticastMac{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}};  // shown as "All multic. "
inline constexpr TIpAddress NoIp{{0, 0, 0, 0}};
inline constexpr TIpAddress LoopbackIp{{127, 0, 0, 1}};
inline constexpr TIpAddress LimitedBroadcastIp{{255, 255, 255, 255}};

inline constexpr uint16_t EtherTypeIpValue = 0x0800;
inline constexpr uint16_t EtherTypeArpValue = 0x0806;
inline constexpr uint16_t EtherTypeRarpValue = 0x8035;
inline constexpr uint16_t DefaultTestFrameTypeValue = 0x88B5;
inline constexpr TEtherType EtherTypeIp = EtherTypeBytes(EtherTypeIpValue);                    // 08 00
inline constexpr TEtherType EtherTypeArp = EtherTypeBytes(EtherTypeArpValue);                  // 08 06
inline constexpr TEtherType EtherTypeRarp = EtherTypeBytes(EtherTypeRarpValue);                // 80 35
inline constexpr TEtherType DefaultTestFrameType = EtherTypeBytes(DefaultTestFrameTypeValue);  // 88 B5

inline constexpr std::string_view AllMulticastText = "All multic. ";  // note the trailing blank
inline constexpr std::string_view NoAddressText = "<No Address>";

// Results of the text readers that report success and an address.
struct TMacFromText {
  TMacAddress mac;
  bool ok;
};
struct TIpFromText {
  TIpAddress ip;
  bool ok;
};

// Reading addresses out of a frame buffer (p points at the first byte; no checks).
constexpr TMacAddress MacFromBytes(const uint8_t* p) {
  return {{p[0], p[1], p[2], p[3], p[4], p[5]}};
}
constexpr TIpAddress IpFromBytes(const uint8_t* p) {
  return {{p[0], p[1], p[2], p[3]}};
}

// ---- MAC addresses ----

// NoMac.
constexpr TMacAddress ZeroMac() {
  return NoMac;
}
// All six bytes equal.
constexpr bool SameMac(const TMacAddress& a, const TMacAddress& b) {
  return a == b;
}
// "All multic. " for AllMulticastMac, "<No Address>" for NoMac, otherwise 12 upper-case
// hex digits without separators ("0000FB585858").
std::string MacToText(const TMacAddress& m);
// MacToText in lower case with "-" after every second character except the last
// ("00-00-fb-58-58-58", 17 characters for an ordinary address).
std::string MacToDashText(const TMacAddress& m);
// "All multic. " and "<No Address>" give AllMulticastMac and NoMac (successful); exactly
// 12 hex digits in either case give the six bytes; anything else gives NoMac and failure.
TMacFromText TextToMac(std::string_view text);

// ---- IPv4 addresses (byte form) ----

// 8 upper-case hex digits, first octet first ("C0A80101").
std::string IpToHex(const TIpAddress& a);
// Exactly 8 hex digits (either case) give the four bytes; otherwise NoIp and failure.
TIpFromText HexToIp(std::string_view text);
// "192.168.1.5": decimal, no leading zeros, first octet first.
std::string IpToText(const TIpAddress& a);
// "5.1.168.192": the octets in reverse order.
std::string IpToReversedText(const TIpAddress& a);
// "010.001.000.005": three digits per octet.
std::string IpToPaddedText(const TIpAddress& a);
// The text (at most 15 characters) must be four decimal numbers 0..255 separated by ".";
// see the decisions above for leading zeros and blanks. On success the four bytes are
// stored in a; on failure a keeps its previous value.
bool TextToIp(std::string_view text, TIpAddress& a);
// MacToText(m) when m is not NoMac, then a blank and IpToText(a) when a is not NoIp; only
// the IPv4 text when m is NoMac; empty when both are missing. At most 100 characters.
std::string AddressText(const TMacAddress& m, const TIpAddress& a);

// All four bytes equal.
constexpr bool SameIp(const TIpAddress& a, const TIpAddress& b) {
  return a == b;
}
// a is greater than b, comparing from the first octet on.
bool IpGreater(const TIpAddress& a, const TIpAddress& b);
// Number of leading bits in which a and b agree (0..32).
int CommonPrefixLength(const TIpAddress& a, const TIpAddress& b);
// a with its first n bits kept and all following bits set ('1') or cleared (any other
// character, normally '0'). n >= 32 leaves a unchanged; n <= 0 fills all 32 bits.
TIpAddress FillHostBits(const TIpAddress& a, int n, char bit);
// (a AND mask) equals (b AND mask) in all four bytes.
bool SameSubnet(const TIpAddress& a, const TIpAddress& b, const TIpAddress& mask);
// 0 (class A: first bit 0), 1 (class B: first bits "10"), otherwise 2 (class C).
int IpClass(const TIpAddress& a);
// The hex digits of the class's network part: 2, 4 or 6 digits.
std::string NetworkHex(const TIpAddress& a);
// The class's network part in dotted decimal: 1, 2 or 3 octets ("10", "172.16", "192.168.1").
std::string NetworkText(const TIpAddress& a);

// ---- Second IPv4 form, used by the capture engine ----
// An unsigned 32-bit number with the first octet in the highest byte.

constexpr uint32_t IpToNumber(const TIpAddress& a) {
  return (uint32_t{a.b[0]} << 24) | (uint32_t{a.b[1]} << 16) | (uint32_t{a.b[2]} << 8) | uint32_t{a.b[3]};
}
constexpr TIpAddress NumberToIp(uint32_t n) {
  return {{static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
           static_cast<uint8_t>(n)}};
}
// "%d.%d.%d.%d", highest byte first ("0.0.0.0" for 0).
std::string IpNumberToText(uint32_t n);
// The six bytes as 12 upper-case hex digits with "-" after the third byte
// ("0000FB-585858"; "000000-000000" for six zero bytes). No special texts.
std::string MacToSnoopText(const TMacAddress& m);
// Reads up to four groups of decimal digits separated by any run of non-digit characters;
// the first group goes to the highest byte, missing groups give 0, digits after the fourth
// group are ignored. Each group's value is taken modulo 256 ("10.1.2.300" gives
// 10.1.2.44). The empty text gives 0.
uint32_t TextToIpNumber(std::string_view text);

// ---- Byte and text helpers ----

// Non-empty and every character is 0-9 or A-F after upper-casing.
bool IsHexText(std::string_view text);
// Two upper-case hex digits.
std::string ByteToHex(uint8_t b);
// The byte value of two hex digits (either case); 0 when either is not a hex digit.
uint8_t HexToByte(char high, char low);
// The same for a text that must hold exactly two characters; 0 otherwise.
uint8_t HexToByte(std::string_view two);
// Eight characters "0"/"1", highest bit first.
std::string ByteToBits(uint8_t b);
// The value of up to eight "0"/"1" characters, the last character the lowest bit;
// 0 for a longer text or one with any other character.
uint8_t BitsToByte(std::string_view text);

}  // namespace corv
