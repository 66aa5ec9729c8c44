/*
 * Converts MAC and IPv4 addresses between byte arrays and several text forms, and adds small byte,
 * hex and bit helpers. Hex output goes through AppendHex in upper case; MacToDashText lowercases
 * it afterwards. IpToText, IpToReversedText and NetworkText go through DottedText. TextToMac,
 * HexToIp and TextToIp reject any text they do not match completely. TextToIpNumber is the lenient
 * counterpart and never fails.
 */
#include "frames/eth_addr.h"

namespace corv {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Value of a hex digit in either case, or -1.
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void AppendHex(std::string& out, uint8_t b) {
  out.push_back(kHexUpper[b >> 4]);
  out.push_back(kHexUpper[b & 0x0F]);
}

void AppendDecimal(std::string& out, unsigned v) {
  // Digits are produced lowest first and pushed out in reverse. The do-while yields "0" for zero.
  char buf[10];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

// Reads exactly count bytes from 2*count hex digits; false on any other text.
template <std::size_t N>
bool ReadHexBytes(std::string_view text, std::array<uint8_t, N>& out) {
  if (text.size() != 2 * N) return false;
  // Decoding into a local array leaves out unchanged when a later digit is bad. N=6 needs exactly
  // 12 digits and N=4 exactly 8.
  std::array<uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = HexValue(text[2 * i]);
    const int lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>((hi << 4) | lo);
  }
  out = bytes;
  return true;
}

std::string DottedText(const TIpAddress& a, int count, bool reversed) {
  std::string out;
  out.reserve(15);
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back('.');
    AppendDecimal(out, a.b[reversed ? 3 - i : i]);
  }
  return out;
}

}  // namespace

// ---- MAC addresses ----

std::string MacToText(const TMacAddress& m) {
  // The two special MACs map to fixed texts before the hex path, and TextToMac maps those texts
  // back.
  if (m == AllMulticastMac) return std::string(AllMulticastText);
  if (m == NoMac) return std::string(NoAddressText);
  std::string out;
  out.reserve(12);
  for (uint8_t b : m.b) AppendHex(out, b);
  return out;
}

std::string MacToDashText(const TMacAddress& m) {
  const std::string text = MacToText(m);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Inserts a dash before every even index after 0 and lowercases letters: 001A2B3C4D5E becomes
    // "00-1a-2b-3c-4d-5e".
    if (i > 0 && i % 2 == 0) out.push_back('-');
    const char c = text[i];
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

TMacFromText TextToMac(std::string_view text) {
  if (text == AllMulticastText) return {AllMulticastMac, true};
  if (text == NoAddressText) return {NoMac, true};
  TMacAddress m{};
  if (!ReadHexBytes(text, m.b)) return {NoMac, false};
  return {m, true};
}

// ---- IPv4 addresses (byte form) ----

std::string IpToHex(const TIpAddress& a) {
  std::string out;
  out.reserve(8);
  for (uint8_t b : a.b) AppendHex(out, b);
  return out;
}

TIpFromText HexToIp(std::string_view text) {
  TIpAddress a{};
  if (!ReadHexBytes(text, a.b)) return {NoIp, false};
  return {a, true};
}

std::string IpToText(const TIpAddress& a) {
  return DottedText(a, 4, false);
}

std::string IpToReversedText(const TIpAddress& a) {
  return DottedText(a, 4, true);
}

std::string IpToPaddedText(const TIpAddress& a) {
  std::string out;
  out.reserve(15);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out.push_back('.');
    const uint8_t v = a.b[i];
    out.push_back(static_cast<char>('0' + v / 100));
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
  }
  return out;
}

bool TextToIp(std::string_view text, TIpAddress& a) {
  if (text.empty() || text.size() > 15) return false;
  std::array<uint8_t, 4> bytes{};
  std::size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (++digits > 3) return false;
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    if (digits == 0 || value > 255) return false;
    bytes[part] = static_cast<uint8_t>(value);
  }
  if (pos != text.size()) return false;
  a.b = bytes;
  return true;
}

std::string AddressText(const TMacAddress& m, const TIpAddress& a) {
  std::string out;
  if (m != NoMac) out = MacToText(m);
  // Either part is left out when it equals its no-address value; with both left out the result is
  // empty.
  if (a != NoIp) {
    if (!out.empty()) out.push_back(' ');
    out += IpToText(a);
  }
  if (out.size() > 100) out.resize(100);
  return out;
}

bool IpGreater(const TIpAddress& a, const TIpAddress& b) {
  return a.b > b.b;
}

int CommonPrefixLength(const TIpAddress& a, const TIpAddress& b) {
  const uint32_t diff = IpToNumber(a) ^ IpToNumber(b);
  int n = 0;
  // Counts equal bits from the top of the XOR: identical addresses give 32, and a difference in
  // the top bit gives 0.
  for (uint32_t bit = 0x80000000u; bit != 0 && (diff & bit) == 0; bit >>= 1) ++n;
  return n;
}

TIpAddress FillHostBits(const TIpAddress& a, int n, char bit) {
  if (n >= 32) return a;
  // n is the number of kept prefix bits. n=24 gives host mask 0x000000FF, so '1' sets and any
  // other char clears the low 8 bits of the number; n<=0 covers all 32.
  const uint32_t host = n <= 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> n);
  const uint32_t v = IpToNumber(a);
  return NumberToIp(bit == '1' ? (v | host) : (v & ~host));
}

bool SameSubnet(const TIpAddress& a, const TIpAddress& b, const TIpAddress& mask) {
  for (int i = 0; i < 4; ++i) {
    if ((a.b[i] & mask.b[i]) != (b.b[i] & mask.b[i])) return false;
  }
  return true;
}

int IpClass(const TIpAddress& a) {
  // 0 for a first byte 0xxxxxxx, 1 for 10xxxxxx, and 2 for everything else, including 224 and
  // above.
  if ((a.b[0] & 0x80) == 0) return 0;
  if ((a.b[0] & 0xC0) == 0x80) return 1;
  return 2;
}

std::string NetworkHex(const TIpAddress& a) {
  return IpToHex(a).substr(0, 2 * (IpClass(a) + 1));
}

std::string NetworkText(const TIpAddress& a) {
  return DottedText(a, IpClass(a) + 1, false);
}

// ---- Second IPv4 form ----

std::string IpNumberToText(uint32_t n) {
  return IpToText(NumberToIp(n));
}

std::string MacToSnoopText(const TMacAddress& m) {
  std::string out;
  out.reserve(13);
  for (int i = 0; i < 6; ++i) {
    // A dash between the third and fourth bytes, as in "001A2B-3C4D5E".
    if (i == 3) out.push_back('-');
    AppendHex(out, m.b[i]);
  }
  return out;
}

uint32_t TextToIpNumber(std::string_view text) {
  uint32_t result = 0;
  std::size_t pos = 0;
  for (int group = 0; group < 4; ++group) {
    while (pos < text.size() && !IsDigit(text[pos])) ++pos;
    unsigned value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      value = (value * 10 + static_cast<unsigned>(text[pos] - '0')) & 0xFF;  // (x*10+d) mod 256 stays exact
      ++pos;
    }
    result |= uint32_t{value} << (8 * (3 - group));
  }
  return result;
}

// ---- Byte and text helpers ----

bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

std::string ByteToHex(uint8_t b) {
  std::string out;
  AppendHex(out, b);
  return out;
}

uint8_t HexToByte(char high, char low) {
  const int hi = HexValue(high);
  const int lo = HexValue(low);
  // A non-hex digit gives 0, the same as "00".
  if (hi < 0 || lo < 0) return 0;
  return static_cast<uint8_t>((hi << 4) | lo);
}

uint8_t HexToByte(std::string_view two) {
  if (two.size() != 2) return 0;
  return HexToByte(two[0], two[1]);
}

std::string ByteToBits(uint8_t b) {
  std::string out(8, '0');
  for (int i = 0; i < 8; ++i) {
    // Most significant bit first: 5 gives "00000101".
    if (b & (0x80 >> i)) out[i] = '1';
  }
  return out;
}

uint8_t BitsToByte(std::string_view text) {
  if (text.size() > 8) return 0;
  unsigned value = 0;
  for (char c : text) {
    // Shorter texts fill the low bits, so "101" gives 5. Empty text, more than eight characters or
    // any character other than 0 and 1 give 0.
    if (c != '0' && c != '1') return 0;
    value = (value << 1) | static_cast<unsigned>(c - '0');
  }
  return static_cast<uint8_t>(value);
}

}  // namespace corv
