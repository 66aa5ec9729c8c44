/*
 * Tests TProbeDecoder on DNS PTR replies and NBNS node status replies, and tests
 * ExtractNetBiosName on the name tables it produces. Each reply is built byte by byte from a spec
 * struct whose defaults decode, then wrapped in a UDP frame by BuildUdpDatagram. Each case changes
 * one field and checks the result, the decoded values and the text of LastDnsError or
 * LastNbnsError. Truncation tests cut a good frame at every length to check the short-frame texts,
 * and one NBNS case reads a recorded frame from a fixture file.
 */
#include "frames/probe_decoders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/probe_checks.h"
#include "frames/probe_frames.h"
#include "support/recorded_frame.h"

namespace corv {
namespace {

constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
constexpr TMacAddress kServerMac{{0x02, 0x42, 0xAC, 0x11, 0x00, 0x01}};
constexpr TIpAddress kOwnIp{{192, 168, 1, 20}};
constexpr TIpAddress kServerIp{{192, 168, 1, 1}};
constexpr TIpAddress kStationIp{{10, 0, 0, 9}};

// Appends x in network order, high byte first: 0x8180 gives 81 80.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
// Writes DNS labels as a length byte followed by the text, so {"a1", "b2"} gives 02 a 1 02 b 2 00;
// terminate false leaves off the closing zero.
void PutLabels(std::vector<uint8_t>& v, const std::vector<std::string>& labels, bool terminate = true) {
  for (const std::string& l : labels) {
    v.push_back(static_cast<uint8_t>(l.size()));
    v.insert(v.end(), l.begin(), l.end());
  }
  if (terminate) v.push_back(0);
}

// A DNS message as a server sends it, wrapped in a UDP frame from port 53 to port 4660.
struct DnsReplySpec {
  uint16_t id = 0x5555;
  uint16_t flags = 0x8180;
  uint16_t answers = 1;
  std::vector<std::string> question = {"17", "1", "168", "192", "in-addr", "arpa"};
  // true writes the answer name as the pointer 0xC00C, offset 12, where the question name starts
  // right after the 12-byte header.
  bool answerNameAsPointer = true;
  std::vector<uint8_t> data;  // the PTR data; its length is the data length unless dataLength is set
  // -1 means use data.size(). Any other value is written as the data length while data itself is
  // appended unchanged, so the two can disagree.
  int dataLength = -1;
};

// Writes a header with one question, then the question (type 12, class 1), then one answer record.
// The record holds type 12, class 1, TTL 3600 split into two 16-bit halves, the data length and
// the data. answers only sets the header count; one answer record is written in every case.
std::vector<uint8_t> DnsReply(const DnsReplySpec& s) {
  std::vector<uint8_t> m;
  Put16(m, s.id);
  Put16(m, s.flags);
  Put16(m, 1);
  Put16(m, s.answers);
  Put16(m, 0);
  Put16(m, 0);
  PutLabels(m, s.question);
  Put16(m, 12);
  Put16(m, 1);
  if (s.answerNameAsPointer) {
    Put16(m, 0xC00C);
  } else {
    PutLabels(m, s.question);
  }
  Put16(m, 12);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 3600);
  Put16(m, static_cast<uint16_t>(s.dataLength >= 0 ? s.dataLength : s.data.size()));
  m.insert(m.end(), s.data.begin(), s.data.end());
  TProbeFrame f;
  EXPECT_TRUE(BuildUdpDatagram(f, kOwnMac, kServerMac, kOwnIp, 0, m, 53, 4660, kServerIp));
  const auto v = f.View();
  return {v.begin(), v.end()};
}

// PTR data as a plain label sequence ending in a zero byte, with no compression.
std::vector<uint8_t> PtrData(const std::vector<std::string>& labels) {
  std::vector<uint8_t> d;
  PutLabels(d, labels);
  return d;
}

TEST(DnsPtrDecoder, ResolvesNameAndAddress) {
  DnsReplySpec s;
  s.data = PtrData({"a1", "b2", "c3"});
  const std::vector<uint8_t> frame = DnsReply(s);
  ASSERT_TRUE(IsDnsReply(frame));
  TProbeDecoder decoder;
  TDnsPtrReply reply;
  ASSERT_TRUE(decoder.DecodeDnsPtrReply(frame, true, reply)) << decoder.LastDnsError();
  EXPECT_EQ(reply.Name.View(), "a1.b2.c3");
  EXPECT_EQ(reply.Address, (TIpAddress{{192, 168, 1, 17}}));
  EXPECT_EQ(decoder.LastDnsError(), "");
}

TEST(DnsPtrDecoder, Names) {
  const std::string twenty(20, 'x');
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    int dataLength;
    std::string name;
  };
  // Every case passes showErrors false and must still decode; only the name differs. The
  // 50-character cut gives 20 + 1 + 20 + 1 + 8 = 50.
  const Case cases[] = {
      {"three labels", PtrData({"a1", "b2", "c3"}), -1, "a1.b2.c3"},
      {"cut at 50 characters", PtrData({twenty, twenty, twenty}), -1,
       twenty + "." + twenty + "." + std::string(8, 'x')},
      {"cut at the data length", PtrData({"host", "example", "org"}), 7, "host.ex"},
      {"no dot when the limit falls after a label", PtrData({"host", "example"}), 5, "host"},
      {"a zero character ends the name", {4, 'h', 'o', 0, 't', 3, 'o', 'r', 'g', 0}, -1, "ho"},
      {"a pointer in the data is not followed", {4, 'h', 'o', 's', 't', 0xC0, 0x0C}, -1, "host"},
      {"a pointer to itself ends the name", {0xC0, 0x36}, -1, ""},
      {"the frame ends inside a label", {4, 'h', 'o'}, 10, "ho"},
      {"Latin-1 bytes become UTF-8",
       {3, 'p', 0xE9, 'e', 0},
       -1,
       "p\xC3\xA9"
       "e"},
  };
  for (const Case& c : cases) {
    DnsReplySpec s;
    s.data = c.data;
    s.dataLength = c.dataLength;
    TProbeDecoder decoder;
    TDnsPtrReply reply;
    EXPECT_TRUE(decoder.DecodeDnsPtrReply(DnsReply(s), false, reply)) << c.what << ": " << decoder.LastDnsError();
    EXPECT_EQ(reply.Name.View(), c.name) << c.what;
  }
}

TEST(DnsPtrDecoder, Failures) {
  const std::string src = "Source: 192.168.1.1, ";
  struct Case {
    const char* what;
    DnsReplySpec spec;
    bool showErrors;
    std::string error;
  };
  // Starts from a good spec with PTR data "a1" and applies one change.
  auto with = [](auto change) {
    DnsReplySpec s;
    s.data = PtrData({"a1"});
    change(s);
    return s;
  };
  // Identifier, request and error-code failures leave no text when showErrors is false. No answer,
  // a written-out answer name and a bad question address set their text even then. The identifier
  // shows in decimal (0x1234 gives 4660), the flags in uppercase hex with an h suffix, and code 3
  // adds a name while code 2 does not.
  const Case cases[] = {
      {"other identifier", with([](DnsReplySpec& s) { s.id = 0x1234; }), true, src + "Different Transaction ID: 4660"},
      {"other identifier, quiet", with([](DnsReplySpec& s) { s.id = 0x1234; }), false, ""},
      {"a request", with([](DnsReplySpec& s) { s.flags = 0x0100; }), true, src + "Message is request, not response"},
      {"a request, quiet", with([](DnsReplySpec& s) { s.flags = 0x0100; }), false, ""},
      {"no such name", with([](DnsReplySpec& s) { s.flags = 0x8183; }), true,
       src + "Reply Error code: 3 (Flags: 8183h) - No such name"},
      {"server failure", with([](DnsReplySpec& s) { s.flags = 0x8182; }), true,
       src + "Reply Error code: 2 (Flags: 8182h)"},
      {"error code, quiet", with([](DnsReplySpec& s) { s.flags = 0x8183; }), false, ""},
      {"no answer", with([](DnsReplySpec& s) { s.answers = 0; }), false, src + "Answercount = 0."},
      {"answer name written out", with([](DnsReplySpec& s) { s.answerNameAsPointer = false; }), false,
       src + "Question not as pointer in answer field. Not implemented yet."},
      {"label not a number", with([](DnsReplySpec& s) {
         // Parsing stops at the first bad label, so QuestionsStr holds only the labels read up to
         // it.
         s.question = {"17", "x1", "168", "192", "in-addr"};
       }),
       false, src + "Invalid Number for IP-Address: \"x1\"QuestionsStr = \"17.x1.\""},
      {"octet above 255", with([](DnsReplySpec& s) {
         s.question = {"256", "1", "168", "192"};
       }),
       false, src + "Invalid Number for IP-Address: \"256\"QuestionsStr = \"256.\""},
      {"fewer than four labels", with([](DnsReplySpec& s) {
         // With only three labels the fourth number read is empty, reported as "".
         s.question = {"1", "2", "3"};
       }),
       false, src + "Invalid Number for IP-Address: \"\"QuestionsStr = \"1.2.3..\""},
  };
  for (const Case& c : cases) {
    TProbeDecoder decoder;
    TDnsPtrReply reply;
    EXPECT_FALSE(decoder.DecodeDnsPtrReply(DnsReply(c.spec), c.showErrors, reply)) << c.what;
    EXPECT_EQ(decoder.LastDnsError(), c.error) << c.what;
  }
}

TEST(DnsPtrDecoder, ErrorTextClearedBySuccess) {
  // The same decoder is reused so that a later success must reset LastDnsError to empty.
  TProbeDecoder decoder;
  TDnsPtrReply reply;
  DnsReplySpec bad;
  bad.answers = 0;
  EXPECT_FALSE(decoder.DecodeDnsPtrReply(DnsReply(bad), true, reply));
  EXPECT_NE(decoder.LastDnsError(), "");
  DnsReplySpec good;
  good.data = PtrData({"ok"});
  EXPECT_TRUE(decoder.DecodeDnsPtrReply(DnsReply(good), true, reply));
  EXPECT_EQ(decoder.LastDnsError(), "");
}

// Every cut of a good reply short of its PTR data fails with the short-frame text and
// reads nothing beyond the cut (the copies are exactly as long as the cut).
TEST(DnsPtrDecoder, TruncatedReplies) {
  DnsReplySpec s;
  s.data = PtrData({"a1", "b2"});
  const std::vector<uint8_t> full = DnsReply(s);
  // The offset where the PTR data starts. Cuts before it must fail with the short text and no
  // source prefix; cuts at or after it must decode.
  const std::size_t dataStart = full.size() - s.data.size();
  for (std::size_t n = 0; n < full.size(); ++n) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    TProbeDecoder decoder;
    TDnsPtrReply reply;
    const bool ok = decoder.DecodeDnsPtrReply(cut, true, reply);
    if (n < dataStart) {
      EXPECT_FALSE(ok) << n;
      EXPECT_EQ(decoder.LastDnsError(), "Packet too short for decode (" + std::to_string(n) + ")") << n;
    } else {
      EXPECT_TRUE(ok) << n;  // the name simply ends with the frame
    }
  }
}

TEST(DnsPtrDecoder, LabelLengthPastTheEnd) {
  DnsReplySpec s;
  s.question = {"17", "1", "168", "192"};
  std::vector<uint8_t> frame = DnsReply(s);
  // Byte 54 is the length byte of the first question label: 14 Ethernet + 20 IP + 8 UDP + 12 DNS
  // header.
  frame[54] = 0xFF;  // the first label claims 255 bytes
  TProbeDecoder decoder;
  TDnsPtrReply reply;
  EXPECT_FALSE(decoder.DecodeDnsPtrReply(frame, true, reply));
  // The length in the text is the whole frame size.
  EXPECT_EQ(decoder.LastDnsError(), "Packet too short for decode (" + std::to_string(frame.size()) + ")");
}

// ---- NetBIOS node status ----

struct NbnsName {
  std::string name;  // padded to 15 with blanks
  // Written right after the 15 padded characters. group sets the name flags to 0x8400 instead of
  // 0x0400.
  uint8_t suffix;
  bool group;
};

struct NbnsReplySpec {
  // Defaults give identifier 0x6666, flags 0x8400, one answer and question type 0x0021 for node
  // status. claimedNames -1 writes the real count; any other value writes that count while only
  // names are carried.
  uint16_t id = 0x6666;
  uint16_t flags = 0x8400;
  uint16_t answers = 1;
  uint16_t type = 0x0021;
  std::vector<NbnsName> names;
  int claimedNames = -1;
  std::vector<uint8_t> mac = {0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E};
};

std::vector<uint8_t> NbnsReply(const NbnsReplySpec& s) {
  std::vector<uint8_t> m;
  Put16(m, s.id);
  Put16(m, s.flags);
  Put16(m, 0);
  Put16(m, s.answers);
  Put16(m, 0);
  Put16(m, 0);
  // The question name is length byte 0x20, then the first-level encoding of "*" (CK) and 15
  // encoded zero bytes (AA each), then the terminator.
  m.push_back(0x20);
  const std::string encoded = "CK" + std::string(30, 'A');
  m.insert(m.end(), encoded.begin(), encoded.end());
  m.push_back(0);
  Put16(m, s.type);
  Put16(m, 1);
  Put16(m, 0);
  Put16(m, 0);
  // Data length = count byte + 18 bytes per name (15 name, 1 suffix, 2 flags) + MAC; four names
  // and a 6-byte MAC give 79.
  Put16(m, static_cast<uint16_t>(1 + 18 * s.names.size() + s.mac.size()));
  m.push_back(static_cast<uint8_t>(s.claimedNames >= 0 ? s.claimedNames : s.names.size()));
  for (const NbnsName& n : s.names) {
    std::string padded = n.name;
    padded.resize(15, ' ');
    m.insert(m.end(), padded.begin(), padded.end());
    m.push_back(n.suffix);
    Put16(m, n.group ? 0x8400 : 0x0400);
  }
  m.insert(m.end(), s.mac.begin(), s.mac.end());
  TProbeFrame f;
  EXPECT_TRUE(BuildUdpDatagram(f, kOwnMac, kServerMac, kOwnIp, 0, m, 137, 137, kStationIp));
  const auto v = f.View();
  return {v.begin(), v.end()};
}

const std::vector<NbnsName> kTypicalNames = {
    {"WS-17", 0x00, false}, {"WORKGROUP", 0x00, true}, {"WS-17", 0x20, false}, {"WORKGROUP", 0x1E, true}};

TEST(NbnsStatusDecoder, NameTableAndMac) {
  NbnsReplySpec s;
  s.names = kTypicalNames;
  const std::vector<uint8_t> frame = NbnsReply(s);
  ASSERT_TRUE(IsNbnsReply(frame));
  TProbeDecoder decoder;
  TNbnsStatusReply reply;
  ASSERT_TRUE(decoder.DecodeNbnsStatusReply(frame, true, reply)) << decoder.LastNbnsError();
  // Each line is the name padded to 15, the suffix in uppercase hex inside angle brackets, then
  // UNIQUE or GROUP, ended by CR.
  EXPECT_EQ(reply.NameTable.View(),
            "WS-17          <00> UNIQUE\r"
            "WORKGROUP      <00> GROUP\r"
            "WS-17          <20> UNIQUE\r"
            "WORKGROUP      <1E> GROUP\r");
  // The MAC bytes in uppercase hex with no separators.
  EXPECT_EQ(reply.MacText.View(), "001B213A4C5E");
  EXPECT_EQ(reply.Source, kStationIp);
  EXPECT_EQ(ExtractNetBiosName(reply.NameTable.View()).View(), "WS-17");
  EXPECT_EQ(decoder.LastNbnsError(), "");
}

// A real reply of Samba's nmbd, recorded in the scanner's lab: three unique names, the
// workgroup twice, and a unit-ID (MAC) field of zeros.
TEST(NbnsStatusDecoder, ARecordedReplyOfNmbd) {
  const std::vector<uint8_t> frame = testing::ReadRecordedFrame("tests/frames/fixtures/nbns_status_reply_nmbd.hex");
  ASSERT_EQ(frame.size(), 235u);
  ASSERT_TRUE(IsNbnsReply(frame));
  TProbeDecoder decoder;
  TNbnsStatusReply reply;
  ASSERT_TRUE(decoder.DecodeNbnsStatusReply(frame, true, reply)) << decoder.LastNbnsError();
  EXPECT_EQ(reply.NameTable.View(),
            "MIRRIXPC       <00> UNIQUE\r"
            "MIRRIXPC       <03> UNIQUE\r"
            "MIRRIXPC       <20> UNIQUE\r"
            "CORVLAB        <00> GROUP\r"
            "CORVLAB        <1E> GROUP\r");
  EXPECT_EQ(reply.MacText.View(), "000000000000");
  EXPECT_EQ(reply.Source, (TIpAddress{{10, 77, 1, 20}}));
  EXPECT_EQ(ExtractNetBiosName(reply.NameTable.View()).View(), "MIRRIXPC");
}

TEST(NbnsStatusDecoder, Failures) {
  // NBNS error texts start with the bare source address and a colon, unlike the Source: prefix of
  // the DNS texts.
  const std::string src = "10.0.0.9: ";
  auto with = [](auto change) {
    NbnsReplySpec s;
    s.names = kTypicalNames;
    change(s);
    return NbnsReply(s);
  };
  // A good reply with its last byte removed, so only the MAC is short.
  const std::vector<uint8_t> macCut = [&] {
    std::vector<uint8_t> f = with([](NbnsReplySpec&) {});
    f.resize(f.size() - 1);
    return f;
  }();
  // Claims 200 names while carrying four, so the name table runs past the end of the frame.
  const std::vector<uint8_t> namesCut = with([](NbnsReplySpec& s) { s.claimedNames = 200; });
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
    bool showErrors;
    std::string error;
  };
  // A different identifier gives no text even with showErrors true. No answer, a wrong question
  // type and short frames are reported even when quiet.
  const Case cases[] = {
      {"other identifier", with([](NbnsReplySpec& s) { s.id = 0x5555; }), true, ""},
      {"a request", with([](NbnsReplySpec& s) { s.flags = 0x0000; }), true, src + "Message is request, not response"},
      {"a request, quiet", with([](NbnsReplySpec& s) { s.flags = 0x0000; }), false, ""},
      {"error code", with([](NbnsReplySpec& s) { s.flags = 0x8403; }), true,
       src + "Reply Error code: 3 (Flags: 8403h)"},
      {"error code, quiet", with([](NbnsReplySpec& s) { s.flags = 0x8403; }), false, ""},
      {"no answer", with([](NbnsReplySpec& s) { s.answers = 0; }), false, src + "Answercount = 0."},
      {"not node status", with([](NbnsReplySpec& s) { s.type = 0x0020; }), false,
       src + "QuestionType = 0020h is not nbtstat (0021h)"},
      {"MAC cut off", macCut, false,
       src + "NBNS Packet too short for decoding MAC address (" + std::to_string(macCut.size()) + ")"},
      {"more names claimed than carried", namesCut, false,
       src + "NBNS Packet too short for decode (" + std::to_string(namesCut.size()) + ")"},
  };
  for (const Case& c : cases) {
    TProbeDecoder decoder;
    TNbnsStatusReply reply;
    EXPECT_FALSE(decoder.DecodeNbnsStatusReply(c.frame, c.showErrors, reply)) << c.what;
    EXPECT_EQ(decoder.LastNbnsError(), c.error) << c.what;
  }
}

TEST(NbnsStatusDecoder, TruncatedReplies) {
  NbnsReplySpec s;
  s.names = kTypicalNames;
  const std::vector<uint8_t> full = NbnsReply(s);
  const std::size_t macStart = full.size() - 6;
  for (std::size_t n = 0; n < full.size(); ++n) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    TProbeDecoder decoder;
    TNbnsStatusReply reply;
    EXPECT_FALSE(decoder.DecodeNbnsStatusReply(cut, true, reply)) << n;
    const std::string source = n >= 30 ? "10.0.0.9" : "0.0.0.0";
    const std::string text =
        n >= macStart ? "NBNS Packet too short for decoding MAC address (" : "NBNS Packet too short for decode (";
    EXPECT_EQ(decoder.LastNbnsError(), source + ": " + text + std::to_string(n) + ")") << n;
  }
}

TEST(NetBiosName, Extract) {
  struct Case {
    const char* what;
    std::string table;
    std::string name;
  };
  // A line counts only when it is UNIQUE with suffix <00> or <20>. Trailing blanks of the
  // 15-character name are dropped and inner ones kept. A marker found after the first 60
  // characters of a line is not taken.
  const Case cases[] = {
      {"first unique <00>", "WORKGROUP      <00> GROUP\rWS-17          <00> UNIQUE\r", "WS-17"},
      {"<20> counts too", "SRV            <20> UNIQUE\r", "SRV"},
      {"other suffixes do not", "WS-17          <03> UNIQUE\rWS-18          <20> UNIQUE\r", "WS-18"},
      {"only groups", "WORKGROUP      <00> GROUP\r", ""},
      {"empty table", "", ""},
      {"15 characters", "ABCDEFGHIJKLMNO<00> UNIQUE\r", "ABCDEFGHIJKLMNO"},
      {"inner blanks kept", "MY PC          <00> UNIQUE\r", "MY PC"},
      {"no final CR", "WS-17          <00> UNIQUE", "WS-17"},
      {"markers beyond 60 characters", std::string(60, 'x') + "<00> UNIQUE\rOK             <00> UNIQUE\r", "OK"},
      {"non-ASCII name", "Ç-PC           <00> UNIQUE\r", "Ç-PC"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractNetBiosName(c.table).View(), c.name) << c.what;
}

}  // namespace
}  // namespace corv
