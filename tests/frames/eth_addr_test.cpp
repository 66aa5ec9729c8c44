/*
 * Checks the MAC and IPv4 address helpers from frames/eth_addr.h: the constants and raw-byte
 * readers, the MAC text forms and their parser, the IPv4 text, hex and number conversions, the
 * strict TextToIp parser, comparisons and prefix arithmetic, and the byte-level hex and bit
 * helpers. Table tests pin exact outputs for chosen inputs. Randomized loops with fixed seeds
 * check round trips and compare results against independent models: inet_ntop for formatting,
 * inet_pton after stripping leading zeros for parsing, and bit-by-bit definitions for ordering and
 * prefix length. The tests share no state, and each one builds its inputs with the local Ip and
 * Mac builders.
 */
#include "frames/eth_addr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace corv {
namespace {

// Builds an address from its four octets in written order, so Ip(192, 168, 1, 2) has b[0] == 192.
// It is constexpr so that it can also feed the static_asserts below.
constexpr TIpAddress Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return {{a, b, c, d}};
}
// Does the same for a MAC, putting the six bytes into b in written order.
constexpr TMacAddress Mac(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f) {
  return {{a, b, c, d, e, f}};
}

// ---- Data model ----

static_assert(sizeof(TMacAddress) == 6);
// The IPv4 address is exactly four bytes, the size of in_addr, which the memcpy calls in the two
// oracles below rely on.
static_assert(sizeof(TIpAddress) == 4);
// Being trivially copyable and standard layout allows memcpy between these types and raw frame or
// in_addr buffers.
static_assert(std::is_trivially_copyable_v<TMacAddress>);
static_assert(std::is_trivially_copyable_v<TIpAddress>);
static_assert(std::is_standard_layout_v<TMacAddress>);
static_assert(std::is_standard_layout_v<TIpAddress>);
static_assert(ZeroMac() == NoMac);
static_assert(SameIp(NumberToIp(0x7F000001u), LoopbackIp));
static_assert(IpToNumber(Ip(192, 168, 1, 2)) == 0xC0A80102u);

TEST(EthAddrConstants, Values) {
  // NoMac is a distinct marker value. AddressText below depends on telling it apart from the
  // all-zero address.
  EXPECT_EQ(NoMac, Mac(0x00, 0x00, 0xFB, 0xFE, 0xFE, 0xFE));
  EXPECT_NE(NoMac, TMacAddress{});  // the unknown marker is not six zero bytes
  EXPECT_EQ(BroadcastMac, Mac(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(AllMulticastMac, Mac(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE));
  EXPECT_EQ(NoIp, Ip(0, 0, 0, 0));
  EXPECT_EQ(LoopbackIp, Ip(127, 0, 0, 1));
  EXPECT_EQ(LimitedBroadcastIp, Ip(255, 255, 255, 255));

  // EtherType constants are stored as two bytes, high byte first. EtherTypeValue joins them, so
  // {0x88, 0xB5} gives 0x88B5, and EtherTypeBytes is its inverse.
  EXPECT_EQ(EtherTypeIp, (TEtherType{0x08, 0x00}));
  EXPECT_EQ(EtherTypeArp, (TEtherType{0x08, 0x06}));
  EXPECT_EQ(EtherTypeRarp, (TEtherType{0x80, 0x35}));
  EXPECT_EQ(DefaultTestFrameType, (TEtherType{0x88, 0xB5}));
  EXPECT_EQ(EtherTypeValue(DefaultTestFrameType), 0x88B5);
  EXPECT_EQ(EtherTypeValue(EtherTypeBytes(0x1234)), 0x1234);

  // Wire order: copying the constant into a frame gives the bytes as on the wire.
  uint8_t frame[14] = {};
  // Bytes 12 and 13 of a 14-byte Ethernet header hold the EtherType, so copying the constant there
  // must give 0x08 then 0x06 with no byte swapping.
  std::memcpy(frame + 12, EtherTypeArp.data(), 2);
  EXPECT_EQ(frame[12], 0x08);
  EXPECT_EQ(frame[13], 0x06);
}

TEST(EthAddrConstants, FromBytes) {
  // One buffer holds a MAC at offset 0 and an IPv4 address at offset 6, so the readers are also
  // checked on a pointer into the middle of an array.
  const uint8_t raw[] = {0x00, 0x00, 0xFB, 0x58, 0x58, 0x58, 192, 168, 1, 7};
  EXPECT_EQ(MacFromBytes(raw), Mac(0x00, 0x00, 0xFB, 0x58, 0x58, 0x58));
  EXPECT_EQ(IpFromBytes(raw + 6), Ip(192, 168, 1, 7));
}

// ---- MAC addresses ----

TEST(EthAddrMac, ZeroAndSame) {
  // ZeroMac returns the unknown marker, not six zero bytes.
  EXPECT_EQ(ZeroMac(), NoMac);
  EXPECT_TRUE(SameMac(Mac(1, 2, 3, 4, 5, 6), Mac(1, 2, 3, 4, 5, 6)));
  // Flipping the low bit of each byte in turn shows that SameMac compares all six positions.
  for (int i = 0; i < 6; ++i) {
    TMacAddress m = Mac(1, 2, 3, 4, 5, 6);
    m.b[i] ^= 0x01;
    EXPECT_FALSE(SameMac(m, Mac(1, 2, 3, 4, 5, 6))) << "byte " << i;
  }
}

// One MAC with its expected output from each of the three formatters. The text field is also the
// form TextToMac must read back.
struct MacTextCase {
  TMacAddress mac;
  const char* text;
  const char* dash;
  const char* snoop;
};

TEST(EthAddrMac, TextForms) {
  // AllMulticastMac and NoMac print as fixed 12-character labels instead of hex digits. The dash
  // form then cuts that label into pairs exactly as it would cut hex digits, while the snoop form
  // still shows the real bytes.
  const MacTextCase cases[] = {
      {Mac(0x00, 0x00, 0xFB, 0x58, 0x58, 0x58), "0000FB585858", "00-00-fb-58-58-58", "0000FB-585858"},
      {Mac(0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E), "001A2B3C4D5E", "00-1a-2b-3c-4d-5e", "001A2B-3C4D5E"},
      {BroadcastMac, "FFFFFFFFFFFF", "ff-ff-ff-ff-ff-ff", "FFFFFF-FFFFFF"},
      {TMacAddress{}, "000000000000", "00-00-00-00-00-00", "000000-000000"},
      {AllMulticastMac, "All multic. ", "al-l -mu-lt-ic-. ", "FFFFFF-FFFFFE"},
      {NoMac, "<No Address>", "<n-o -ad-dr-es-s>", "0000FB-FEFEFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MacToText(c.mac), c.text);
    EXPECT_EQ(MacToDashText(c.mac), c.dash);
    EXPECT_EQ(MacToSnoopText(c.mac), c.snoop);
    // Only the plain 12-character form has to round-trip, and that includes the two labels.
    const auto [mac, ok] = TextToMac(c.text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mac, c.mac);
  }
  EXPECT_EQ(MacToText(AllMulticastMac).size(), 12u);  // the trailing blank belongs to it
  // Six two-digit groups plus five dashes give 17 characters.
  EXPECT_EQ(MacToDashText(Mac(1, 2, 3, 4, 5, 6)).size(), 17u);
}

// Expected result of parsing one text. On failure the parser must report ok false and return NoMac
// as the address.
struct TextToMacCase {
  const char* text;
  bool ok;
  TMacAddress mac;
};

TEST(EthAddrMac, TextToMac) {
  // TextToMac accepts exactly 12 hex digits in any case, or one of the two labels matched
  // case-sensitively. Separators and blanks are rejected, and neither the dash output nor the
  // snoop output is read back.
  const TextToMacCase cases[] = {
      {"0000fb585858", true, Mac(0x00, 0x00, 0xFB, 0x58, 0x58, 0x58)},  // lower case
      {"0000Fb585858", true, Mac(0x00, 0x00, 0xFB, 0x58, 0x58, 0x58)},  // mixed case
      {"abcdefABCDEF", true, Mac(0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF)},
      {"000000000000", true, TMacAddress{}},
      {"0000FBFEFEFE", true, NoMac},  // the bytes of NoMac read as bytes
      {"FFFFFFFFFFFE", true, AllMulticastMac},
      {"All multic. ", true, AllMulticastMac},
      {"<No Address>", true, NoMac},
      {"00:00:FB:58:58:58", false, NoMac},  // colons: 17 characters
      {"00-00-fb-58-58-58", false, NoMac},  // the dash form is not read back
      {"0000FB-585858", false, NoMac},
      {"0000FB58585", false, NoMac},    // 11 digits
      {"0000FB5858580", false, NoMac},  // 13 digits
      {"0000FB58585G", false, NoMac},
      {" 0000FB585858", false, NoMac},
      {"0000FB585858 ", false, NoMac},
      {"0000 FB58585", false, NoMac},
      {"All multic.", false, NoMac},   // without the trailing blank
      {"ALL MULTIC. ", false, NoMac},  // the special texts are exact
      {"<no address>", false, NoMac},
      {"", false, NoMac},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // The result carries both mac and ok, so a failed parse also pins the returned address to
    // NoMac.
    const TMacFromText r = TextToMac(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.mac, c.mac);
  }
}

TEST(EthAddrMac, TextRoundTripOverRandomAddresses) {
  // The fixed seed keeps the 2000 random addresses the same on every run. Each byte takes the low
  // eight bits of one 32-bit draw.
  std::mt19937 rng(1234);
  for (int i = 0; i < 2000; ++i) {
    TMacAddress m;
    for (auto& b : m.b) b = static_cast<uint8_t>(rng());
    const auto [back, ok] = TextToMac(MacToText(m));
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, m);
  }
}

// ---- IPv4 text forms, cross-checked with inet_ntop ----

struct IpTextCase {
  TIpAddress ip;
  const char* text;
  // The reversed form lists the octets last to first, the padded form gives each octet three
  // digits, and the hex form is eight upper-case digits in octet order.
  const char* reversed;
  const char* padded;
  const char* hex;
};

TEST(EthAddrIp, TextForms) {
  const IpTextCase cases[] = {
      {Ip(10, 1, 0, 5), "10.1.0.5", "5.0.1.10", "010.001.000.005", "0A010005"},
      {Ip(192, 168, 1, 77), "192.168.1.77", "77.1.168.192", "192.168.001.077", "C0A8014D"},
      {NoIp, "0.0.0.0", "0.0.0.0", "000.000.000.000", "00000000"},
      {LoopbackIp, "127.0.0.1", "1.0.0.127", "127.000.000.001", "7F000001"},
      {LimitedBroadcastIp, "255.255.255.255", "255.255.255.255", "255.255.255.255", "FFFFFFFF"},
      {Ip(1, 22, 133, 4), "1.22.133.4", "4.133.22.1", "001.022.133.004", "01168504"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IpToText(c.ip), c.text);
    EXPECT_EQ(IpToReversedText(c.ip), c.reversed);
    EXPECT_EQ(IpToPaddedText(c.ip), c.padded);
    EXPECT_EQ(IpToHex(c.ip), c.hex);
    // IpNumberToText on the number form must match IpToText, which ties both to the big-endian
    // number layout.
    EXPECT_EQ(IpNumberToText(IpToNumber(c.ip)), c.text);
    const auto [fromHex, ok] = HexToIp(c.hex);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromHex, c.ip);
  }
}

std::string NtopOracle(const TIpAddress& a) {
  in_addr in;
  std::memcpy(&in, a.b.data(), 4);  // in_addr is in network byte order, as TIpAddress
  // INET_ADDRSTRLEN holds the longest dotted text plus its terminator, so inet_ntop cannot run out
  // of room for any address.
  char buf[INET_ADDRSTRLEN];
  return inet_ntop(AF_INET, &in, buf, sizeof buf);
}

TEST(EthAddrIp, TextFormsAgreeWithInetNtopAndReadBack) {
  std::mt19937 rng(42);
  // Fixed edge addresses come first, followed by 5000 random 32-bit numbers from a fixed seed.
  std::vector<TIpAddress> all = {NoIp, LoopbackIp, LimitedBroadcastIp, Ip(9, 99, 100, 199), Ip(200, 10, 0, 255)};
  for (int i = 0; i < 5000; ++i) all.push_back(NumberToIp(static_cast<uint32_t>(rng())));
  for (const auto& a : all) {
    const std::string text = IpToText(a);
    // ASSERT rather than EXPECT stops the loop at the first mismatch instead of reporting
    // thousands of failures.
    ASSERT_EQ(text, NtopOracle(a));
    // The reversed text of a must equal inet_ntop of the address with its octets swapped end for
    // end.
    ASSERT_EQ(IpToReversedText(a), NtopOracle(Ip(a.b[3], a.b[2], a.b[1], a.b[0])));
    ASSERT_EQ(IpNumberToText(IpToNumber(a)), text);
    ASSERT_EQ(NumberToIp(IpToNumber(a)), a);
    // The lenient TextToIpNumber must read canonical dotted text back to the same number.
    ASSERT_EQ(TextToIpNumber(text), IpToNumber(a));

    // Preloading a sentinel shows that TextToIp writes all four bytes on success.
    TIpAddress back = Ip(1, 1, 1, 1);
    ASSERT_TRUE(TextToIp(text, back)) << text;
    ASSERT_EQ(back, a);
    back = Ip(1, 1, 1, 1);
    const std::string padded = IpToPaddedText(a);
    // Every padded text is exactly 15 characters: four three-digit groups and three dots. This is
    // also the length limit that the oracle below applies.
    ASSERT_EQ(padded.size(), 15u);
    ASSERT_TRUE(TextToIp(padded, back)) << padded;
    ASSERT_EQ(back, a);
    const auto [fromHex, ok] = HexToIp(IpToHex(a));
    ASSERT_TRUE(ok);
    ASSERT_EQ(fromHex, a);
  }
}

// ---- TextToIp ----

struct TextToIpCase {
  const char* text;
  bool ok;
  TIpAddress ip;  // meaningful when ok
};

// Every case starts from the same non-zero address, so a failed parse can be seen to leave the
// output untouched.
TEST(EthAddrIp, TextToIpTable) {
  const TIpAddress before = Ip(9, 8, 7, 6);
  // The rules pinned here are exactly four dot-separated decimal groups of one to three digits,
  // each at most 255, with leading zeros read as decimal. Blanks, signs, hex prefixes, empty
  // groups and texts longer than 15 characters are all rejected, and 0255 fails on digit count
  // alone.
  const TextToIpCase cases[] = {
      {"192.168.1.1", true, Ip(192, 168, 1, 1)},
      {"0.0.0.0", true, NoIp},
      {"255.255.255.255", true, LimitedBroadcastIp},
      {"010.001.000.005", true, Ip(10, 1, 0, 5)},  // padded form: decimal, not octal
      {"08.09.010.0", true, Ip(8, 9, 10, 0)},
      {"000.000.000.000", true, NoIp},
      {"192.168.1.256", false, {}},
      {"256.1.1.1", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1.2.3.4.", false, {}},
      {".1.2.3.4", false, {}},
      {"1..2.3", false, {}},
      {"1.2..3.4", false, {}},
      {"", false, {}},
      {".", false, {}},
      {"...", false, {}},
      {" 1.2.3.4", false, {}},  // blanks are not trimmed
      {"1.2.3.4 ", false, {}},
      {"1. 2.3.4", false, {}},
      {"1.2.3.4\n", false, {}},
      {"+1.2.3.4", false, {}},
      {"-1.2.3.4", false, {}},
      {"1.2.3.a", false, {}},
      {"0x1.2.3.4", false, {}},
      {"1,2,3,4", false, {}},
      {"0001.2.3.4", false, {}},        // four digits
      {"1.2.3.0255", false, {}},        // four digits, even though the value fits
      {"0010.001.000.005", false, {}},  // 16 characters
      {"1.2.3.4294967297", false, {}},  // no overflow wrap-around
      {"999.1.1.1", false, {}},
      {"16777217", false, {}},  // inet_aton's single-number form is not accepted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    TIpAddress a = before;
    EXPECT_EQ(TextToIp(c.text, a), c.ok);
    EXPECT_EQ(a, c.ok ? c.ip : before);  // unchanged on failure
  }
}

// Independent model of TextToIp: inet_pton on the text with the leading zeros of every
// number removed, plus the two limits of our own (15 characters, 3 digits per number).
bool PtonOracle(std::string_view text, TIpAddress& out) {
  if (text.size() > 15) return false;
  std::string stripped;
  std::size_t i = 0;
  while (i < text.size()) {
    // Non-digit characters are copied unchanged, so inet_pton itself rejects blanks, letters and
    // misplaced dots.
    if (text[i] < '0' || text[i] > '9') {
      stripped.push_back(text[i++]);
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // A run of more than three digits fails here even when its value fits a byte. Otherwise
    // stripping would turn 0255 into 255, which inet_pton would accept.
    if (j - i > 3) return false;
    while (i + 1 < j && text[i] == '0') ++i;  // keep at least one digit
    // Only the digits from i onward are appended, so 010 becomes 10 and 000 becomes 0, and
    // inet_pton sees only canonical decimal groups.
    stripped.append(text.substr(i, j - i));
    i = j;
  }
  in_addr in;
  // inet_pton returns 1 only for a valid dotted quad. out is written only in that case, matching
  // TextToIp's rule of leaving the output unchanged on failure.
  if (inet_pton(AF_INET, stripped.c_str(), &in) != 1) return false;
  std::memcpy(out.b.data(), &in, 4);
  return true;
}

TEST(EthAddrIp, TextToIpAgreesWithInetPtonOnCanonicalTexts) {
  // Texts without leading zeros: TextToIp and inet_pton must agree exactly.
  const char* texts[] = {"1.2.3.4",   "1.2.3",    "256.1.1.1", " 1.2.3.4",  "1.2.3.4.5",       "",
                         "0.0.0.0",   "1.2.3.4 ", "1..3.4",    "1.2.3.-4",  "255.255.255.255", "1.2.3.a4",
                         "127.0.0.1", "1.2.3.4.", "1234",      "10.0.0.256"};
  for (const char* t : texts) {
    SCOPED_TRACE(std::string("\"") + t + "\"");
    in_addr in;
    // None of these texts has a leading zero, so inet_pton can serve directly as the reference
    // with no stripping.
    const bool pton = inet_pton(AF_INET, t, &in) == 1;
    // The sentinel must survive every rejected text.
    TIpAddress a = Ip(9, 9, 9, 9);
    EXPECT_EQ(TextToIp(t, a), pton);
    if (pton) {
      EXPECT_EQ(std::memcmp(a.b.data(), &in, 4), 0);
    } else {
      EXPECT_EQ(a, Ip(9, 9, 9, 9));
    }
  }
}

TEST(EthAddrIp, TextToIpAgreesWithOracleOnRandomTexts) {
  // Random short texts over an alphabet that hits every branch, compared with the model.
  const char alphabet[] = "0000111222555699.... x";
  std::mt19937 rng(7);
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    // Lengths run from 0 to 16, on both sides of the 15-character limit.
    const std::size_t len = rng() % 17;
    // sizeof alphabet - 1 leaves out the terminating null, so the null never enters a text.
    for (std::size_t k = 0; k < len; ++k) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    TIpAddress expected = Ip(9, 9, 9, 9);
    const bool expectedOk = PtonOracle(text, expected);
    TIpAddress got = Ip(9, 9, 9, 9);
    ASSERT_EQ(TextToIp(text, got), expectedOk) << '"' << text << '"';
    ASSERT_EQ(got, expected) << '"' << text << '"';
    accepted += expectedOk;
  }
  EXPECT_GT(accepted, 100);  // the alphabet does produce valid texts
}

// The model is checked on known cases first, because a wrong oracle would make the random
// comparison meaningless.
TEST(EthAddrIp, OracleStripsLeadingZerosCorrectly) {
  TIpAddress a{};
  ASSERT_TRUE(PtonOracle("010.001.000.005", a));
  EXPECT_EQ(a, Ip(10, 1, 0, 5));
  ASSERT_TRUE(PtonOracle("100.200.000.009", a));
  EXPECT_EQ(a, Ip(100, 200, 0, 9));
  EXPECT_FALSE(PtonOracle("0001.1.1.1", a));
  EXPECT_FALSE(PtonOracle("00.256.0.0", a));
}

TEST(EthAddrIp, HexToIp) {
  const struct {
    const char* text;
    bool ok;
    TIpAddress ip;
  } cases[] = {
      {"C0A80101", true, Ip(192, 168, 1, 1)},
      {"c0a80101", true, Ip(192, 168, 1, 1)},
      {"00000000", true, NoIp},
      {"FFFFFFFF", true, LimitedBroadcastIp},
      {"C0A8010", false, NoIp},
      {"C0A801011", false, NoIp},
      {"C0A8010G", false, NoIp},
      {"C0 A80101", false, NoIp},
      {"", false, NoIp},
      {"0xC0A801", false, NoIp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TIpFromText r = HexToIp(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.ip, c.ip);
  }
}

// ---- AddressText ----

TEST(EthAddrIp, AddressText) {
  const TMacAddress m = Mac(0x00, 0x00, 0xFB, 0x58, 0x58, 0x58);
  // AddressText prints the MAC unless it is NoMac and the IP unless it is NoIp, joined by one
  // blank, and returns an empty string when both are absent.
  EXPECT_EQ(AddressText(NoMac, Ip(10, 0, 0, 1)), "10.0.0.1");
  EXPECT_EQ(AddressText(m, NoIp), "0000FB585858");
  EXPECT_EQ(AddressText(m, Ip(10, 0, 0, 1)), "0000FB585858 10.0.0.1");
  EXPECT_EQ(AddressText(NoMac, NoIp), "");
  // The label's own trailing blank plus the separating blank give two spaces before the IP.
  EXPECT_EQ(AddressText(AllMulticastMac, Ip(224, 0, 0, 1)), "All multic.  224.0.0.1");
  EXPECT_EQ(AddressText(BroadcastMac, LimitedBroadcastIp), "FFFFFFFFFFFF 255.255.255.255");
  EXPECT_EQ(AddressText(TMacAddress{}, NoIp), "000000000000");  // six zeros are a MAC, not NoMac
}

// ---- Comparisons and prefix arithmetic ----

TEST(EthAddrIp, SameIpAndIpGreater) {
  EXPECT_TRUE(SameIp(Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)));
  EXPECT_FALSE(SameIp(Ip(1, 2, 3, 4), Ip(1, 2, 3, 5)));
  EXPECT_FALSE(SameIp(Ip(1, 2, 3, 4), Ip(4, 3, 2, 1)));

  // IpGreater must order addresses as unsigned big-endian numbers: the first octet that differs
  // decides, and 128 ranks above 127.
  const struct {
    TIpAddress a, b;
    bool greater;
  } cases[] = {
      {Ip(1, 2, 3, 5), Ip(1, 2, 3, 4), true},           {Ip(1, 2, 3, 4), Ip(1, 2, 3, 5), false},
      {Ip(1, 2, 3, 4), Ip(1, 2, 3, 4), false},          {Ip(2, 0, 0, 0), Ip(1, 255, 255, 255), true},
      {Ip(1, 255, 255, 255), Ip(2, 0, 0, 0), false},    {Ip(10, 0, 1, 0), Ip(10, 0, 0, 255), true},
      {Ip(128, 0, 0, 0), Ip(127, 255, 255, 255), true},  // no signed-byte surprise
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IpToText(c.a) + " > " + IpToText(c.b));
    EXPECT_EQ(IpGreater(c.a, c.b), c.greater);
  }

  std::mt19937 rng(99);
  for (int i = 0; i < 5000; ++i) {
    // Shifting each draw right by a random amount spreads the values over all magnitudes. This
    // tests small numbers that share zero high octets, not just near-uniform 32-bit values.
    const uint32_t x = rng() >> (rng() % 32), y = rng() >> (rng() % 32);
    ASSERT_EQ(IpGreater(NumberToIp(x), NumberToIp(y)), x > y);
  }
}

TEST(EthAddrIp, CommonPrefixLength) {
  const struct {
    TIpAddress a, b;
    int n;
  } cases[] = {
      {Ip(192, 168, 1, 0), Ip(192, 168, 1, 128), 24}, {Ip(192, 168, 1, 0), Ip(192, 168, 1, 0), 32},
      {Ip(192, 168, 1, 0), Ip(192, 168, 1, 1), 31},   {Ip(0, 0, 0, 0), Ip(128, 0, 0, 0), 0},
      {Ip(0, 0, 0, 0), Ip(255, 255, 255, 255), 0},    {Ip(10, 0, 0, 0), Ip(10, 128, 0, 0), 8},
      {Ip(10, 0, 0, 0), Ip(10, 64, 0, 0), 9},         {Ip(172, 16, 0, 0), Ip(172, 31, 255, 255), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IpToText(c.a) + " / " + IpToText(c.b));
    EXPECT_EQ(CommonPrefixLength(c.a, c.b), c.n);
    // The result must not depend on argument order.
    EXPECT_EQ(CommonPrefixLength(c.b, c.a), c.n);
  }

  // Oracle by definition: the largest n for which the first n bits agree bit by bit.
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    const uint32_t x = rng();
    // y flips one random bit of x, then a random subset of the bits below a second random
    // position. That second flip can undo the first, so equal pairs with result 32 also occur.
    const uint32_t y = x ^ (1u << (rng() % 32)) ^ (rng() & ((1u << (rng() % 32)) - 1));
    int n = 0;
    while (n < 32 && ((x >> (31 - n)) & 1) == ((y >> (31 - n)) & 1)) ++n;
    ASSERT_EQ(CommonPrefixLength(NumberToIp(x), NumberToIp(y)), n);
  }
}

TEST(EthAddrIp, FillHostBits) {
  const struct {
    TIpAddress a;
    int n;
    char bit;
    TIpAddress expected;
  } cases[] = {
      {Ip(192, 168, 1, 77), 24, '1', Ip(192, 168, 1, 255)},
      {Ip(192, 168, 1, 77), 24, '0', Ip(192, 168, 1, 0)},
      {Ip(192, 168, 1, 77), 32, '1', Ip(192, 168, 1, 77)},
      {Ip(192, 168, 1, 77), 32, '0', Ip(192, 168, 1, 77)},
      {Ip(192, 168, 1, 77), 40, '1', Ip(192, 168, 1, 77)},
      {Ip(192, 168, 1, 77), 0, '1', LimitedBroadcastIp},
      {Ip(192, 168, 1, 77), 0, '0', NoIp},
      {Ip(192, 168, 1, 77), -3, '0', NoIp},
      {Ip(10, 20, 30, 40), 8, '1', Ip(10, 255, 255, 255)},
      {Ip(10, 20, 30, 40), 12, '0', Ip(10, 16, 0, 0)},
      {Ip(10, 20, 30, 40), 12, '1', Ip(10, 31, 255, 255)},
      {Ip(10, 20, 30, 40), 31, '1', Ip(10, 20, 30, 41)},
      {Ip(10, 20, 30, 41), 31, '0', Ip(10, 20, 30, 40)},
      {Ip(172, 16, 5, 5), 20, '1', Ip(172, 16, 15, 255)},
      {Ip(192, 168, 1, 77), 24, 'x', Ip(192, 168, 1, 0)},  // any other character clears
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IpToText(c.a) + "/" + std::to_string(c.n) + " " + c.bit);
    EXPECT_EQ(FillHostBits(c.a, c.n, c.bit), c.expected);
  }
}

TEST(EthAddrIp, SameSubnet) {
  // SameSubnet compares the two addresses after masking each byte. An all-zero mask makes any pair
  // match, and an all-ones mask requires the addresses to be equal.
  const TIpAddress mask24 = Ip(255, 255, 255, 0);
  EXPECT_TRUE(SameSubnet(Ip(192, 168, 1, 1), Ip(192, 168, 1, 254), mask24));
  EXPECT_FALSE(SameSubnet(Ip(192, 168, 1, 1), Ip(192, 168, 2, 1), mask24));
  EXPECT_TRUE(SameSubnet(Ip(192, 168, 1, 1), Ip(192, 168, 2, 1), Ip(255, 255, 0, 0)));
  EXPECT_TRUE(SameSubnet(Ip(1, 2, 3, 4), Ip(200, 100, 50, 25), NoIp));
  EXPECT_FALSE(SameSubnet(Ip(1, 2, 3, 4), Ip(1, 2, 3, 5), LimitedBroadcastIp));
  EXPECT_TRUE(SameSubnet(Ip(10, 0, 0, 1), Ip(10, 0, 0, 126), Ip(255, 255, 255, 128)));
  EXPECT_FALSE(SameSubnet(Ip(10, 0, 0, 1), Ip(10, 0, 0, 129), Ip(255, 255, 255, 128)));
  // A non-contiguous mask works byte-wise as well.
  EXPECT_TRUE(SameSubnet(Ip(10, 1, 2, 3), Ip(10, 9, 2, 7), Ip(255, 0, 255, 0)));
}

TEST(EthAddrIp, ClassAndNetworkPart) {
  // IpClass looks only at the first octet: 0 below 128, 1 from 128 to 191, and 2 from 192 up. The
  // network part is then one, two or three octets, written in hex or as dotted decimal.
  const struct {
    TIpAddress a;
    int cls;
    const char* hex;
    const char* text;
  } cases[] = {
      {Ip(10, 20, 30, 40), 0, "0A", "10"},
      {Ip(0, 1, 2, 3), 0, "00", "0"},
      {Ip(127, 0, 0, 1), 0, "7F", "127"},
      {Ip(128, 0, 0, 1), 1, "8000", "128.0"},
      {Ip(172, 16, 5, 6), 1, "AC10", "172.16"},
      {Ip(191, 255, 1, 2), 1, "BFFF", "191.255"},
      {Ip(192, 168, 1, 77), 2, "C0A801", "192.168.1"},
      {Ip(224, 0, 0, 1), 2, "E00000", "224.0.0"},  // everything from "11" on is class C here
      {LimitedBroadcastIp, 2, "FFFFFF", "255.255.255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IpToText(c.a));
    EXPECT_EQ(IpClass(c.a), c.cls);
    EXPECT_EQ(NetworkHex(c.a), c.hex);
    EXPECT_EQ(NetworkText(c.a), c.text);
  }
}

// ---- Second IPv4 form ----

TEST(EthAddrSnoopForm, NumberConversions) {
  EXPECT_EQ(IpToNumber(Ip(192, 168, 1, 2)), 0xC0A80102u);
  EXPECT_EQ(NumberToIp(0xC0A80102u), Ip(192, 168, 1, 2));
  EXPECT_EQ(IpToNumber(NoIp), 0u);
  EXPECT_EQ(IpNumberToText(0), "0.0.0.0");
  EXPECT_EQ(IpNumberToText(0xFFFFFF00u), "255.255.255.0");
  EXPECT_EQ(IpNumberToText(0x0A000001u), "10.0.0.1");
  EXPECT_EQ(MacToSnoopText(TMacAddress{}), "000000-000000");
}

TEST(EthAddrSnoopForm, TextToIpNumber) {
  // TextToIpNumber is lenient. It reads up to four runs of decimal digits separated by any
  // non-digits, counts missing groups as 0, drops extra groups, and keeps the low eight bits of
  // each group, so 300 becomes 44, which is 0x2C.
  const struct {
    const char* text;
    uint32_t n;
  } cases[] = {
      {"192.168.1.2", 0xC0A80102u},
      {"255.255.255.0", 0xFFFFFF00u},
      {"", 0u},
      {"0.0.0.0", 0u},
      {"10.1", 0x0A010000u},                // missing groups are 0
      {"  10 / 1 - 2 x 3  ", 0x0A010203u},  // any non-digit separates
      {"1.2.3.4.5", 0x01020304u},           // a fifth group is ignored
      {"010.001.000.005", 0x0A010005u},
      {"10.1.2.300", 0x0A01022Cu},  // 300 mod 256
      {"abc", 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToIpNumber(c.text), c.n);
  }
}

// ---- Byte and text helpers ----

TEST(EthAddrBytes, IsHexText) {
  // IsHexText accepts one or more hex digits in either case and nothing else, and it returns false
  // for the empty string.
  EXPECT_TRUE(IsHexText("0"));
  EXPECT_TRUE(IsHexText("0123456789ABCDEF"));
  EXPECT_TRUE(IsHexText("abcdef"));
  EXPECT_FALSE(IsHexText(""));
  EXPECT_FALSE(IsHexText("G"));
  EXPECT_FALSE(IsHexText("12 34"));
  EXPECT_FALSE(IsHexText("0x12"));
  EXPECT_FALSE(IsHexText("-1"));
}

TEST(EthAddrBytes, HexOfAllBytes) {
  // Every byte value is checked against snprintf's %02X output and then read back from both upper
  // and lower case through both HexToByte overloads.
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", v);
    const std::string hex = ByteToHex(b);
    ASSERT_EQ(hex, expected);
    ASSERT_EQ(HexToByte(hex[0], hex[1]), b);
    ASSERT_EQ(HexToByte(hex), b);
    std::snprintf(expected, sizeof expected, "%02x", v);
    ASSERT_EQ(HexToByte(expected[0], expected[1]), b);
  }
  // Any non-hex character, or a string whose length is not two, yields 0. That is the same value
  // as a valid 00, so 0 doubles as the failure result.
  EXPECT_EQ(HexToByte('G', '0'), 0);
  EXPECT_EQ(HexToByte('0', 'g'), 0);
  EXPECT_EQ(HexToByte('F', ' '), 0);
  EXPECT_EQ(HexToByte("F"), 0);
  EXPECT_EQ(HexToByte("FFF"), 0);
  EXPECT_EQ(HexToByte(""), 0);
  EXPECT_EQ(HexToByte("fF"), 0xFF);
}

TEST(EthAddrBytes, BitsOfAllBytes) {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    std::string expected;
    // The expected bits run from the most significant bit down, so 5 is 00000101.
    for (int bit = 7; bit >= 0; --bit) expected.push_back((v >> bit) & 1 ? '1' : '0');
    const std::string bits = ByteToBits(b);
    ASSERT_EQ(bits, expected);
    ASSERT_EQ(BitsToByte(bits), b);
  }
  // BitsToByte reads one to eight binary digits with no blanks as a number, so 0000101 is 5.
  // Empty, longer or non-binary text gives 0, and 1O1, written with the letter O, checks that O is
  // not taken as zero.
  const struct {
    const char* text;
    uint8_t value;
  } cases[] = {
      {"1", 1},          {"10", 2},   {"101", 5},       {"0000101", 5}, {"11111111", 255},
      {"10000000", 128}, {"", 0},     {"111111111", 0},  // nine characters: invalid
      {"2", 0},          {"10x1", 0}, {" 101", 0},      {"101 ", 0},    {"1O1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(BitsToByte(c.text), c.value);
  }
}

}  // namespace
}  // namespace corv
