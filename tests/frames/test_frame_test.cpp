/*
 * Checks test frames built in a TestFrameBufferSize buffer. The layout is the Ethernet header, the
 * tag at 14, a 7-byte command at 20, a little-endian frame number at 27 and length at 31. Then
 * come either the byte-pattern fields (originator MAC, TIME: and send time, BYTES) or the
 * file-transfer fields (FILE:, name, size, part), with fill up to the buffer's end. The tests
 * expect writers to return false and write nothing when the span is too short. Readers return an
 * empty optional, span or name when a field would reach past the frame. ClassifyTestFrame tells
 * raw, IP-carried and reset-notice frames apart, and FieldShift gives the offset used to read
 * IP-carried fields.
 */
#include "frames/test_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/virtual_time.h"

namespace corv {
namespace {

constexpr TMacAddress kOwnMac{{0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E}};
constexpr TMacAddress kDestMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x07}};

using Buffer = std::array<uint8_t, TestFrameBufferSize>;

// Nothing is bounds-checked, so offset + n must lie within frame.
std::string Text(std::span<const uint8_t> frame, std::size_t offset, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(frame.data() + offset), n);
}

// The sender's steps 1 and 2: Ethernet header, then the start frame of a byte-pattern test.
Buffer PatternStartFrame(uint16_t length, uint8_t fill = 0xAA) {
  // The Ethernet header is written by hand before BuildTestFrame, and PatternDataFrameBytes
  // expects it unchanged afterward, so the builder writes from byte 14 on.
  Buffer b{};
  std::memcpy(b.data(), kDestMac.b.data(), 6);
  std::memcpy(b.data() + 6, kOwnMac.b.data(), 6);
  b[12] = 0x88;
  b[13] = 0xB5;
  EXPECT_TRUE(BuildTestFrame(b, kOwnMac, false, "", 0, fill));
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a value;
  // failures are still reported.
  EXPECT_TRUE(SetFrameLength(b, length));
  return b;
}

TEST(TestFrameConstants, Values) {
  EXPECT_EQ(TestFrameTag, "*Corv*");
  EXPECT_EQ(StartCommand, "*START*");
  EXPECT_EQ(DataCommand, " Fr.No:");
  EXPECT_EQ(FileMarker, "FILE:");
  EXPECT_EQ(TimeMarker, "TIME:");
  EXPECT_EQ(BytesMarker, "BYTES");
  EXPECT_EQ(ResetNotice, "STOP");
  // Each IP-carried position is the raw offset plus 28. For example, tag 14 + 28 = 42, frame
  // number 27 + 28 = 55, send time 79 + 28 = 107.
  EXPECT_EQ(IpDataShift, 28u);
  EXPECT_EQ(FillStart, 83u);
  // The IP-carried positions the receiver relies on.
  EXPECT_EQ(IpTagOffset, 42u);
  EXPECT_EQ(IpCommandOffset, 48u);
  EXPECT_EQ(IpFrameNumberOffset, 55u);
  EXPECT_EQ(IpFrameLengthOffset, 59u);
  EXPECT_EQ(IpOriginatorMacOffset, 96u);
  EXPECT_EQ(IpSendTimeOffset, 107u);
}

// The complete byte image of a 100-byte data frame, written out by hand.
TEST(TestFrameBuild, PatternDataFrameBytes) {
  Buffer b = PatternStartFrame(100, 0xAA);
  ASSERT_TRUE(SetFrameNumber(b, 0x01020304));
  ASSERT_TRUE(SetSendTime(b, 0xA1B2C3D4));

  std::vector<uint8_t> expected = {
      0x02, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5E, 0x88, 0xB5,  // Ethernet
      '*',  'C',  'o',  'r',  'v',  '*',                                                   // 14 tag
      ' ',  'F',  'r',  '.',  'N',  'o',  ':',                                             // 20 command
      0x04, 0x03, 0x02, 0x01,                                                              // 27 number
      100,  0,                                                                             // 31 length
  };
  expected.resize(68, 0);  // 33..67 zero
  // Pattern fields: originator MAC at 68..73, "TIME:" at 74..78, send time at 79..82 low byte
  // first, "BYTES" at 83..87, then fill from 88.
  for (uint8_t m : kOwnMac.b) expected.push_back(m);
  for (char c : std::string("TIME:")) expected.push_back(static_cast<uint8_t>(c));
  for (uint8_t t : {0xD4, 0xC3, 0xB2, 0xA1}) expected.push_back(t);
  for (char c : std::string("BYTES")) expected.push_back(static_cast<uint8_t>(c));
  expected.resize(100, 0xAA);

  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 100), expected);
  // The fill runs to the end of the buffer, so any length up to 1514 is ready to send.
  EXPECT_EQ(b[1513], 0xAA);
  EXPECT_EQ(b[1520], 0xAA);
}

TEST(TestFrameBuild, StartFrameCommandAndSendTime) {
  Buffer b = PatternStartFrame(64);
  // A start frame has "*START*" in the 7-byte command slot at 20 and a send time of 0.
  EXPECT_EQ(Text(b, 20, 7), "*START*");
  EXPECT_EQ(ReadSendTime(b, 0), 0u);
  EXPECT_TRUE(IsStartFrame(b, 0));
  // SetFrameNumber writes " Fr.No:" over the command, so the frame is no longer a start frame
  // until SetStartCommand writes "*START*" back.
  ASSERT_TRUE(SetFrameNumber(b, 5));
  EXPECT_FALSE(IsStartFrame(b, 0));
  ASSERT_TRUE(SetStartCommand(b));
  EXPECT_TRUE(IsStartFrame(b, 0));
}

TEST(TestFrameBuild, FileTransferFields) {
  Buffer b{};
  b.fill(0x5C);  // whatever an earlier test left behind
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "a_rather_long_name_25.txt", 123456789, 0x11));
  // File frames put "FILE:" at 63..67, the name at 68..88, a size that needs 93 bytes to read, and
  // fill from 93.
  EXPECT_EQ(Text(b, 63, 5), "FILE:");
  EXPECT_EQ(Text(b, 68, 21), "a_rather_long_name_25");  // cut to 21
  EXPECT_EQ(ReadTransferFileSize(b), 123456789u);
  EXPECT_EQ(b[93], 0x11);  // fill from 93 on in the start frame
  EXPECT_EQ(b[1520], 0x11);
  // The prefilled 0x5C bytes at 33..62 must come out zero.
  for (std::size_t i = 33; i < 63; ++i) EXPECT_EQ(b[i], 0) << i;

  const TTransferName name = ReadTransferFileName(b);
  EXPECT_EQ(name.View(), "a_rather_long_name_25");

  // A shorter name in the same buffer takes 68..72, and 73..88 are zeroed, so no tail of the
  // longer name survives.
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "x.bin", 7, 0x11));
  EXPECT_EQ(ReadTransferFileName(b).View(), "x.bin");  // the rest of the field cleared
  for (std::size_t i = 73; i < 89; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(TestFrameBuild, FileNameNeverCutInsideACharacter) {
  Buffer b{};
  // 20 ASCII bytes, then "é" (2 bytes): byte 21 would split it, so the name keeps 20 bytes.
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "12345678901234567890\xC3\xA9", 1, 0));
  EXPECT_EQ(ReadTransferFileName(b).View(), "12345678901234567890");
  // 19 ASCII bytes + a 2-byte character = 21 bytes, which fits exactly; the trailing "x" is
  // dropped.
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "1234567890123456789\xC3\xA9x", 1, 0));
  EXPECT_EQ(ReadTransferFileName(b).View(), "1234567890123456789\xC3\xA9");
}

TEST(TestFrameBuild, PatternTestAfterFileTransferCarriesNoFileMarker) {
  Buffer b{};
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "report.csv", 99, 0xAA));
  // Rebuilding as a pattern test clears the FILE: marker at 63..67 and puts the originator MAC
  // back at 68, where the name was.
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, false, "", 0, 0xAA));
  for (std::size_t i = 63; i < 68; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_TRUE(ReadTransferFileName(b).Empty());
  EXPECT_EQ(ReadOriginatorMac(b, 0), kOwnMac);
}

TEST(TestFrameBuild, FramePartAndLength) {
  Buffer b{};
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "f", 3, 0));
  const uint8_t part[] = {9, 8, 7};
  // Part data starts at 95, so 3 bytes need a frame of 98; the part length is read from 93..94.
  ASSERT_TRUE(SetFilePart(b, part));
  EXPECT_EQ(ReadFilePartLength(b), 3u);
  const auto got = ReadFilePart(std::span<const uint8_t>(b).first(98));
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), (std::vector<uint8_t>{9, 8, 7}));
  // The end-of-transfer frame carries n = 0.
  ASSERT_TRUE(SetFilePart(b, {}));
  EXPECT_EQ(ReadFilePartLength(b), 0u);
  EXPECT_TRUE(ReadFilePart(b).empty());
}

TEST(TestFrameBuild, FrameNumbers) {
  Buffer b{};
  struct Case {
    uint32_t number;
    std::array<uint8_t, 4> bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {1, 0, 0, 0}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {4294967295u, {0xFF, 0xFF, 0xFF, 0xFF}},
      {static_cast<uint32_t>(4294967295u + 1u), {0, 0, 0, 0}},  // the count goes on at 0
  };
  for (const Case& c : cases) {
    // Each call also rewrites the command slot with " Fr.No:" and stores the number low byte first
    // at 27..30.
    ASSERT_TRUE(SetFrameNumber(b, c.number));
    EXPECT_EQ(Text(b, 20, 7), " Fr.No:");
    EXPECT_EQ(b[27], c.bytes[0]);
    EXPECT_EQ(b[28], c.bytes[1]);
    EXPECT_EQ(b[29], c.bytes[2]);
    EXPECT_EQ(b[30], c.bytes[3]);
    EXPECT_EQ(ReadFrameNumber(b, 0), c.number);
  }
}

TEST(TestFrameBuild, StampSendTimeReadsTheCounterAcrossItsWrap) {
  // The counter starts 2 below the 32-bit wrap.
  testing::VirtualTime time({2026, 1, 1, 0, 0, 0, 0, 4}, 0xFFFFFFFEu);
  Buffer b = PatternStartFrame(100);
  EXPECT_EQ(StampSendTime(b, time), 0xFFFFFFFEu);
  EXPECT_EQ(ReadSendTime(b, 0), 0xFFFFFFFEu);
  time.Advance(3);
  // 0xFFFFFFFE + 3 = 0x100000001; keeping the low 32 bits gives 1, stored low byte first at
  // 79..82.
  EXPECT_EQ(StampSendTime(b, time), 1u);
  EXPECT_EQ((std::array<uint8_t, 4>{b[79], b[80], b[81], b[82]}), (std::array<uint8_t, 4>{1, 0, 0, 0}));
}

TEST(TestFrameBuild, WritersRefuseBuffersTooShort) {
  testing::VirtualTime time;
  // 82 bytes ends one byte short of the send-time field at 79..82.
  std::array<uint8_t, 82> shortBuffer{};
  std::span<uint8_t> s(shortBuffer);
  EXPECT_FALSE(BuildTestFrame(s, kOwnMac, false, "", 0, 0xAA));
  EXPECT_FALSE(StampSendTime(s, time).has_value());
  EXPECT_FALSE(SetSendTime(s, 1));
  // Required lengths: frame number 27..30 needs 31, frame length 31..32 needs 33, command 20..26
  // needs 27, send time needs 83. SetFilePart with 10 bytes needs 95 + 10.
  EXPECT_FALSE(SetFrameNumber(s.first(30), 1));
  EXPECT_FALSE(SetFrameLength(s.first(32), 1));
  EXPECT_FALSE(SetStartCommand(s.first(26)));
  const uint8_t data[10] = {};
  EXPECT_FALSE(SetFilePart(s, data));
  for (uint8_t v : shortBuffer) EXPECT_EQ(v, 0);  // nothing written
  // The exact fits succeed.
  EXPECT_TRUE(SetFrameNumber(s.first(31), 1));
  EXPECT_TRUE(SetFrameLength(s.first(33), 1));
  EXPECT_TRUE(SetStartCommand(s.first(27)));
  Buffer full{};
  EXPECT_TRUE(SetSendTime(std::span<uint8_t>(full).first(83), 1));
}

TEST(TestFrameRead, Classification) {
  // Holds both "STOP" at 14 and the tag at 42, to show which check wins.
  Buffer stopAndTag{};
  std::memcpy(stopAndTag.data() + 14, "STOP", 4);
  std::memcpy(stopAndTag.data() + 42, "*Corv*", 6);
  Buffer raw = PatternStartFrame(64);
  Buffer ip{};
  std::memcpy(ip.data() + 42, "*Corv*", 6);
  Buffer foreign{};
  // Only five bytes of the tag, at 14..18.
  std::memcpy(foreign.data() + 14, "*Corv", 5);

  struct Case {
    const char* what;
    std::span<const uint8_t> frame;
    TTestFrameForm form;
  };
  // Minimum lengths: the raw tag at 14..19 needs 20, "STOP" at 14..17 needs 18, and the IP tag at
  // 42..47 needs 48. "STOP" is checked before the tag at 42.
  const Case cases[] = {
      {"raw, 64 bytes", std::span<const uint8_t>(raw).first(64), TTestFrameForm::Raw},
      {"raw, tag just fits", std::span<const uint8_t>(raw).first(20), TTestFrameForm::Raw},
      {"raw, tag cut off", std::span<const uint8_t>(raw).first(19), TTestFrameForm::None},
      {"STOP before a tag at 42", std::span<const uint8_t>(stopAndTag).first(64), TTestFrameForm::ResetNotice},
      {"STOP alone, 18 bytes", std::span<const uint8_t>(stopAndTag).first(18), TTestFrameForm::ResetNotice},
      {"STOP cut off", std::span<const uint8_t>(stopAndTag).first(17), TTestFrameForm::None},
      {"IP-carried", std::span<const uint8_t>(ip).first(111), TTestFrameForm::IpCarried},
      {"IP tag just fits", std::span<const uint8_t>(ip).first(48), TTestFrameForm::IpCarried},
      {"IP tag cut off", std::span<const uint8_t>(ip).first(47), TTestFrameForm::None},
      {"five bytes of the tag", std::span<const uint8_t>(foreign).first(64), TTestFrameForm::None},
      {"empty", {}, TTestFrameForm::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyTestFrame(c.frame), c.form) << c.what;
  }
  EXPECT_EQ(FieldShift(TTestFrameForm::Raw), 0u);
  EXPECT_EQ(FieldShift(TTestFrameForm::IpCarried), 28u);
  EXPECT_TRUE(IsResetNotice(std::span<const uint8_t>(stopAndTag).first(18)));
  EXPECT_FALSE(IsResetNotice(std::span<const uint8_t>(stopAndTag).first(17)));
}

// A 64-byte raw frame ends inside the byte-pattern fields. The receive buffer behind it
// still holds a longer earlier frame; none of that may be read.
TEST(TestFrameRead, ShortRawFrameHasNoOriginatorOrSendTime) {
  // The 1000-byte frame's data stays in the buffer beyond the 64 bytes handed to the readers.
  Buffer receive = PatternStartFrame(1000);
  ASSERT_TRUE(SetFrameNumber(receive, 41));
  ASSERT_TRUE(SetSendTime(receive, 777));
  ASSERT_TRUE(SetFrameLength(receive, 64));
  const auto frame = std::span<const uint8_t>(receive).first(64);

  EXPECT_EQ(ClassifyTestFrame(frame), TTestFrameForm::Raw);
  EXPECT_EQ(ReadFrameNumber(frame, 0), 41u);
  EXPECT_EQ(ReadFrameLength(frame, 0), 64u);
  // 64 bytes end before the originator (68..73) and the send time (79..82), so both readers return
  // empty.
  EXPECT_FALSE(ReadOriginatorMac(frame, 0).has_value());
  EXPECT_FALSE(ReadSendTime(frame, 0).has_value());

  // Boundaries: the originator needs 74 bytes, the send time 83.
  EXPECT_FALSE(ReadOriginatorMac(std::span<const uint8_t>(receive).first(73), 0).has_value());
  EXPECT_EQ(ReadOriginatorMac(std::span<const uint8_t>(receive).first(74), 0), kOwnMac);
  EXPECT_FALSE(ReadSendTime(std::span<const uint8_t>(receive).first(82), 0).has_value());
  EXPECT_EQ(ReadSendTime(std::span<const uint8_t>(receive).first(83), 0), 777u);
  EXPECT_FALSE(ReadFrameNumber(std::span<const uint8_t>(receive).first(30), 0).has_value());
  EXPECT_FALSE(ReadFrameLength(std::span<const uint8_t>(receive).first(32), 0).has_value());
}

// The IP-carried form: 42 header bytes, then buffer offsets 14..L-29; every field lies 28
// bytes later, and a 111-byte frame carries the send time in its last four bytes.
TEST(TestFrameRead, IpCarriedFieldsLie28BytesLater) {
  for (uint16_t length : {uint16_t{111}, uint16_t{200}, uint16_t{1514}}) {
    Buffer b = PatternStartFrame(length);
    ASSERT_TRUE(SetFrameNumber(b, 9000 + length));
    ASSERT_TRUE(SetSendTime(b, 0x01020304));
    // IpTestData(b, L) returns buffer bytes 14..L-29, which is L - 42 bytes pointing into b rather
    // than a copy.
    const auto data = IpTestData(b, length);
    ASSERT_EQ(data.size(), length - 42u);
    EXPECT_EQ(data.data(), b.data() + 14);

    std::vector<uint8_t> frame(42, 0);
    frame[26] = 10, frame[27] = 0, frame[28] = 0, frame[29] = 1;
    frame[30] = 10, frame[31] = 0, frame[32] = 0, frame[33] = 2;
    frame.insert(frame.end(), data.begin(), data.end());
    ASSERT_EQ(frame.size(), length);

    EXPECT_EQ(ClassifyTestFrame(frame), TTestFrameForm::IpCarried);
    const std::size_t shift = FieldShift(TTestFrameForm::IpCarried);
    // SetFrameNumber replaced "*START*", so this is not a start frame.
    EXPECT_FALSE(IsStartFrame(frame, shift));
    EXPECT_EQ(ReadFrameNumber(frame, shift), 9000u + length);
    EXPECT_EQ(ReadFrameLength(frame, shift), length);
    EXPECT_EQ(ReadOriginatorMac(frame, shift), kOwnMac);
    EXPECT_EQ(ReadSendTime(frame, shift), 0x01020304u);
    EXPECT_EQ(ReadIpSource(frame), (TIpAddress{{10, 0, 0, 1}}));
    EXPECT_EQ(ReadIpDestination(frame), (TIpAddress{{10, 0, 0, 2}}));
    // For 111 bytes, the send time at buffer 79..82 lands at frame 107..110, the last four bytes.
    if (length == 111) {
      EXPECT_EQ((std::vector<uint8_t>(frame.end() - 4, frame.end())), (std::vector<uint8_t>{4, 3, 2, 1}));
    }
  }
}

TEST(TestFrameRead, IpTestDataRefusesLengthsOutsideTheForm) {
  Buffer b{};
  // Lengths below 111 give an empty span.
  EXPECT_TRUE(IpTestData(b, 110).empty());
  EXPECT_TRUE(IpTestData(b, 0).empty());
  EXPECT_EQ(IpTestData(b, 111).size(), 69u);
  // A buffer too short for the length asked for.
  EXPECT_TRUE(IpTestData(std::span<const uint8_t>(b).first(100), 129).empty());
  EXPECT_EQ(IpTestData(std::span<const uint8_t>(b).first(101), 129).size(), 87u);
}

TEST(TestFrameRead, IpAddressesNeedTheWholeField) {
  Buffer b{};
  // The source at 26..29 needs 30 bytes; the destination at 30..33 needs 34.
  EXPECT_FALSE(ReadIpSource(std::span<const uint8_t>(b).first(29)).has_value());
  EXPECT_TRUE(ReadIpSource(std::span<const uint8_t>(b).first(30)).has_value());
  EXPECT_FALSE(ReadIpDestination(std::span<const uint8_t>(b).first(33)).has_value());
  EXPECT_TRUE(ReadIpDestination(std::span<const uint8_t>(b).first(34)).has_value());
}

TEST(TestFrameRead, TransferNames) {
  Buffer b{};
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "abcdefghijklmnopqrstuvwxy", 1, 0x41));
  struct Case {
    const char* what;
    std::size_t length;
    const char* name;
  };
  // The name is cut at the frame's end: 70 bytes keep 68..69, "ab"; 68 bytes hold the marker but
  // no name; 67 bytes cut the marker itself.
  const Case cases[] = {
      {"whole frame", 100, "abcdefghijklmnopqrstu"},
      {"frame ends inside the name", 70, "ab"},
      {"frame ends right after the marker", 68, ""},
      {"marker cut off", 67, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTransferFileName(std::span<const uint8_t>(b).first(c.length)).View(), c.name) << c.what;
  }
  // A name field of 21 characters without a terminating zero stops at the field's end
  // even though the fill byte (0x41, "A") follows.
  EXPECT_EQ(ReadTransferFileName(b).length, 21);

  Buffer noMarker = PatternStartFrame(100);
  // A pattern frame has no FILE: marker, so the name is empty.
  EXPECT_TRUE(ReadTransferFileName(noMarker).Empty());
}

TEST(TestFrameRead, FilePartNeverReachesPastTheFrame) {
  Buffer b{};
  ASSERT_TRUE(BuildTestFrame(b, kOwnMac, true, "f", 3, 0));
  b[93] = 0xFF;  // claims 65535 bytes
  b[94] = 0xFF;
  const auto frame = std::span<const uint8_t>(b).first(120);
  // The length is returned as stored, even though the frame is only 120 bytes.
  EXPECT_EQ(ReadFilePartLength(frame), 65535u);
  const auto part = ReadFilePart(frame);
  // The part starts at 95 and is clamped to 120 - 95 = 25 bytes.
  EXPECT_EQ(part.data(), b.data() + 95);
  EXPECT_EQ(part.size(), 25u);
  // 94 bytes cut the length field; 95 bytes leave no data byte; the size field needs 93.
  EXPECT_TRUE(ReadFilePart(std::span<const uint8_t>(b).first(94)).empty());
  EXPECT_TRUE(ReadFilePart(std::span<const uint8_t>(b).first(95)).empty());
  EXPECT_FALSE(ReadTransferFileSize(std::span<const uint8_t>(b).first(92)).has_value());
}

}  // namespace
}  // namespace corv
