/*
 * Decodes the replies to reverse DNS and NetBIOS node status probes straight from the received
 * frame bytes into fixed texts, and picks a station name out of a node status name table. Each
 * decoder walks the reply's fixed header at set offsets, then the variable part with a position p
 * that only grows. Every read goes through Be16 or an explicit bound check first. A failure writes
 * its reason into the decoder's own error text, which stays empty after a success.
 */
#include "frames/probe_decoders.h"

#include <algorithm>
#include <optional>
#include <string>

#include "frames/probe_frames.h"
#include "frames/test_frame.h"

namespace corv {

namespace {

// 42 is 14 Ethernet plus 20 IPv4 plus 8 UDP header bytes; the transaction identifier sits there.
constexpr std::size_t MessageOffset = 42;  // DNS and NBNS messages follow the UDP header
// The flags follow the 2-byte identifier; bit 15 marks a response and the low three bits hold the
// error code.
constexpr std::size_t FlagsOffset = 44;
// The answer count comes after the identifier, the flags and the 2-byte question count.
constexpr std::size_t AnswerCountOffset = 48;
// 54 is 42 plus the 12-byte message header: the first length byte of the question name.
constexpr std::size_t QuestionNameOffset = 54;

std::optional<uint16_t> Be16(std::span<const uint8_t> frame, std::size_t offset) {
  // Testing offset against the size before subtracting keeps the arithmetic from wrapping for any
  // offset, including one far past the frame.
  if (offset >= frame.size() || frame.size() - offset < 2) return std::nullopt;
  return static_cast<uint16_t>((frame[offset] << 8) | frame[offset + 1]);
}

// The frame's IPv4 source as text; 0.0.0.0 when the frame does not reach it.
template <std::size_t N>
void AppendSource(TFixedText<N>& text, std::span<const uint8_t> frame) {
  // IpToText of an address fits the small-string buffer: no allocation.
  text.Append(IpToText(ReadIpSource(frame).value_or(NoIp)));
}

template <std::size_t N>
void AppendLatin1(TFixedText<N>& text, std::span<const uint8_t> bytes) {
  // Each byte becomes one or two UTF-8 bytes, so a fixed text may hold fewer characters than bytes
  // read.
  for (uint8_t b : bytes) text.AppendLatin1(b);
}

// "Reply Error code: 3 (Flags: 8183h) - No such name"
template <std::size_t N>
void AppendReplyError(TFixedText<N>& text, uint16_t flags) {
  // Only the low three bits form the code: flags 8183h give code 3 and the text "Reply Error code:
  // 3 (Flags: 8183h)".
  const unsigned code = flags & 0x7;
  text.Append("Reply Error code: ");
  text.AppendDecimal(code);
  text.Append(" (Flags: ");
  text.AppendHex(flags, 4);
  text.Append("h)");
}

// A label that is a number of one to three decimal digits up to 255.
std::optional<uint8_t> LabelOctet(std::span<const uint8_t> label) {
  // An empty label fails here too, so a zero length among the first four labels counts as an
  // invalid number.
  if (label.empty() || label.size() > 3) return std::nullopt;
  unsigned v = 0;
  for (uint8_t c : label) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // "255" gives 255, "256" fails; three digits never exceed 999, so v cannot overflow.
  if (v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// Number of bytes of the first n characters of UTF-8 text.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  std::size_t chars = 0;
  while (i < text.size()) {
    // Only lead bytes count as characters: for "aé b" and n 2 the loop stops at the blank and
    // returns 3 bytes.
    if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
    ++i;
  }
  return i;
}

}  // namespace

// The outputs are reset first, so on any failure Address is NoIp and Name is empty.
bool TProbeDecoder::DecodeDnsPtrReply(std::span<const uint8_t> frame, bool showErrors, TDnsPtrReply& reply) {
  dnsError_.Clear();
  reply.Address = NoIp;
  reply.Name.Clear();
  const std::size_t n = frame.size();
  auto tooShort = [&] {
    dnsError_.Clear();
    dnsError_.Append("Packet too short for decode (");
    dnsError_.AppendDecimal(static_cast<uint32_t>(n));
    dnsError_.Append(")");
    return false;
  };
  auto fail = [&](std::string_view what) {
    dnsError_.Append("Source: ");
    AppendSource(dnsError_, frame);
    dnsError_.Append(", ");
    dnsError_.Append(what);
    return false;
  };

  const std::optional<uint16_t> id = Be16(frame, MessageOffset);
  // A frame that does not reach the identifier fails with the short-frame text even when
  // showErrors is off.
  if (!id) return tooShort();
  if (*id != DnsTransactionId) {
    if (!showErrors) return false;
    // fail only appends, relying on the Clear at the start of this method.
    fail("Different Transaction ID: ");
    dnsError_.AppendDecimal(*id);
    return false;
  }
  const std::optional<uint16_t> flags = Be16(frame, FlagsOffset);
  if (!flags) return tooShort();
  if ((*flags & 0x8000) == 0) return showErrors ? fail("Message is request, not response") : false;
  if ((*flags & 0x7) != 0) {
    if (!showErrors) return false;
    fail("");
    AppendReplyError(dnsError_, *flags);
    if ((*flags & 0x7) == 3) dnsError_.Append(" - No such name");
    return false;
  }
  const std::optional<uint16_t> answers = Be16(frame, AnswerCountOffset);
  if (!answers) return tooShort();
  // An answer count of 0 gives its text whether or not showErrors holds.
  if (*answers == 0) return fail("Answercount = 0.");

  // The question name: the first four labels are the octets of the address, last first.
  TFixedText<512> questions;
  TIpAddress address{};
  std::size_t p = QuestionNameOffset;
  // Each pass consumes at least the length byte, so the loop ends at the frame's end at the
  // latest.
  for (int i = 0;; ++i) {
    if (p >= n) return tooShort();
    const std::size_t length = frame[p++];
    // A zero length ends the name only after the four address labels; earlier it is an empty label
    // and fails in LabelOctet.
    if (length == 0 && i >= 4) break;
    if (length > n - p) return tooShort();
    const auto label = frame.subspan(p, length);
    p += length;
    if (i < 4) {
      AppendLatin1(questions, label);
      questions.Append('.');
      const std::optional<uint8_t> octet = LabelOctet(label);
      if (!octet) {
        fail("Invalid Number for IP-Address: \"");
        AppendLatin1(dnsError_, label);
        dnsError_.Append("\"QuestionsStr = \"");
        dnsError_.Append(questions.View());
        dnsError_.Append("\"");
        return false;
      }
      // The labels come last octet first: "5", "1", "168", "192" give 192.168.1.5. Labels after
      // the fourth are skipped unread.
      address.b[3 - i] = *octet;
    }
  }

  p += 4;  // query type and class
  if (p >= n) return tooShort();
  // A length byte of 192 or more marks a compression pointer; only that form of answer name is
  // read.
  if (frame[p] < 192) return fail("Question not as pointer in answer field. Not implemented yet.");
  p += 2 + 2 + 2 + 4;  // pointer, type, class, time to live
  const std::optional<uint16_t> dataLength = Be16(frame, p);
  if (!dataLength) return tooShort();
  p += 2;

  // The name from the data's labels; pointers are not followed.
  const std::size_t limit = std::min<std::size_t>(DnsNameMaxChars, *dataLength);
  std::size_t chars = 0;
  bool done = false;
  // The name stops at the first of a zero or pointer length byte, a zero data byte, the frame's
  // end, or the character limit.
  while (!done && p < n && chars < limit) {
    const std::size_t length = frame[p++];
    if (length == 0 || length >= 192) break;
    for (std::size_t k = 0; k < length; ++k, ++p) {
      if (p >= n || frame[p] == 0 || chars >= limit) {
        done = true;
        break;
      }
      // The dot between labels goes in only with the first character after it, so that
      // a name cut at its limit never ends in ".".
      if (k == 0 && chars > 0) {
        // The dot must leave room for one more character: with limit 50 and 49 characters the name
        // ends instead.
        if (chars + 2 > limit) {
          done = true;
          break;
        }
        reply.Name.Append('.');
        ++chars;
      }
      reply.Name.AppendLatin1(frame[p]);
      ++chars;
    }
  }
  reply.Address = address;
  return true;
}

// Source is set even on failure, so callers can still see which station answered.
bool TProbeDecoder::DecodeNbnsStatusReply(std::span<const uint8_t> frame, bool showErrors, TNbnsStatusReply& reply) {
  nbnsError_.Clear();
  reply.NameTable.Clear();
  reply.MacText.Clear();
  reply.Source = ReadIpSource(frame).value_or(NoIp);
  const std::size_t n = frame.size();
  auto fail = [&](std::string_view what) {
    nbnsError_.Clear();
    AppendSource(nbnsError_, frame);
    nbnsError_.Append(": ");
    nbnsError_.Append(what);
    return false;
  };
  auto failWithLength = [&](std::string_view what) {
    fail(what);
    nbnsError_.AppendDecimal(static_cast<uint32_t>(n));
    nbnsError_.Append(")");
    return false;
  };
  auto tooShort = [&] { return failWithLength("NBNS Packet too short for decode ("); };

  const std::optional<uint16_t> id = Be16(frame, MessageOffset);
  if (!id) return tooShort();
  // A foreign identifier is not an error worth a text: nbnsError_ stays empty.
  if (*id != NbnsTransactionId) return false;
  const std::optional<uint16_t> flags = Be16(frame, FlagsOffset);
  if (!flags) return tooShort();
  if ((*flags & 0x8000) == 0) return showErrors ? fail("Message is request, not response") : false;
  if ((*flags & 0x7) != 0) {
    if (!showErrors) return false;
    fail("");
    AppendReplyError(nbnsError_, *flags);
    return false;
  }
  const std::optional<uint16_t> answers = Be16(frame, AnswerCountOffset);
  if (!answers) return tooShort();
  if (*answers == 0) return fail("Answercount = 0.");

  // The answer name is skipped as a length byte, that many bytes and a zero byte.
  if (QuestionNameOffset >= n) return tooShort();
  // Skips the length byte, the name bytes and one terminating byte; for a 32-byte encoded name p
  // becomes 88.
  std::size_t p = QuestionNameOffset + 1 + frame[QuestionNameOffset] + 1;
  const std::optional<uint16_t> type = Be16(frame, p);
  if (!type) return tooShort();
  if (*type != 0x0021) {
    fail("QuestionType = ");
    nbnsError_.AppendHex(*type, 4);
    nbnsError_.Append("h is not nbtstat (0021h)");
    return false;
  }
  p += 2 + 2 + 4;                          // type, class, time to live
  if (!Be16(frame, p)) return tooShort();  // data length
  p += 2;
  if (p >= n) return tooShort();
  // One byte gives the entry count, so at most 255 entries are read.
  const std::size_t names = frame[p++];

  constexpr std::size_t NameEntrySize = 18;
  for (std::size_t i = 0; i < names; ++i, p += NameEntrySize) {
    // The p > n test comes first so that n - p cannot wrap.
    if (p > n || n - p < NameEntrySize) return tooShort();
    AppendLatin1(reply.NameTable, frame.subspan(p, 15));
    reply.NameTable.Append('<');
    reply.NameTable.AppendHex(frame[p + 15], 2);
    reply.NameTable.Append("> ");
    // Each 18-byte entry holds 15 name bytes, the suffix byte at 15 and flags at 16; bit 7 of the
    // flags marks a group name.
    reply.NameTable.Append((frame[p + 16] & 0x80) != 0 ? "GROUP" : "UNIQUE");
    reply.NameTable.Append('\r');
  }
  if (p > n || n - p < 6) {
    // A name table without its MAC is not returned, only the failure text.
    reply.NameTable.Clear();
    return failWithLength("NBNS Packet too short for decoding MAC address (");
  }
  for (std::size_t i = 0; i < 6; ++i) reply.MacText.AppendHex(frame[p + i], 2);
  return true;
}

TFixedText<2 * NetBiosNameMaxChars> ExtractNetBiosName(std::string_view nameTable) {
  // 30 bytes hold 15 Latin-1 characters even when each takes two UTF-8 bytes.
  TFixedText<2 * NetBiosNameMaxChars> name;
  while (!nameTable.empty()) {
    const std::size_t cr = nameTable.find('\r');
    std::string_view line = nameTable.substr(0, cr);
    // The last line may lack a CR; npos then empties the rest and ends the loop.
    nameTable = cr == std::string_view::npos ? std::string_view{} : nameTable.substr(cr + 1);
    line = line.substr(0, Utf8PrefixBytes(line, 60));
    if (line.find("UNIQUE") == std::string_view::npos) continue;
    if (line.find("<00>") == std::string_view::npos && line.find("<20>") == std::string_view::npos) continue;
    std::string_view chosen = line.substr(0, Utf8PrefixBytes(line, NetBiosNameMaxChars));
    while (!chosen.empty() && chosen.back() == ' ') chosen.remove_suffix(1);
    name.Append(chosen);
    break;
  }
  return name;
}

}  // namespace corv
