/*
 * Works on UTF-8 text at two levels of strictness. SequenceLength reads only a lead byte and
 * drives the counting and cutting helpers (Utf8Left, Utf8Length, PadLeft, PadRight).
 * Utf8SequenceAt checks a whole sequence and drives JsonString, which reads any byte that starts
 * no valid sequence as Latin-1. The other helpers work byte by byte with the C library's ctype
 * functions and return new strings, or views into the caller's text. No state is kept between
 * calls, and the views from SplitWords and SplitLines live only as long as the text they were cut
 * from.
 */
#include "common/text.h"

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>

namespace corv {

namespace {

// Length of the UTF-8 sequence that starts with byte b; 1 for stray bytes.
std::size_t SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  // Continuation bytes (10xxxxxx) and 0xF8..0xFF fall through to here, so each one counts as a
  // character of its own.
  return 1;
}

}  // namespace

std::string Utf8Left(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n && pos < text.size(); ++count) {
    pos += SequenceLength(static_cast<unsigned char>(text[pos]));
  }
  // A lead byte near the end can promise more bytes than remain: "ab\xE2" with n = 3 steps pos to
  // 5, which is cut back to 3, the whole text.
  if (pos > text.size()) pos = text.size();
  return std::string(text.substr(0, pos));
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  // A truncated last sequence still counts as one character, because pos may step past the end and
  // the loop only tests pos < size.
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    pos += SequenceLength(static_cast<unsigned char>(text[pos]));
  }
  return count;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = SequenceLength(b);
    // A byte that cannot start a sequence: a lone continuation byte or 0xF8..0xFF.
    if (len == 1 && b >= 0x80) return false;
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      // Each byte 0x80..0xFF becomes two bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // at must be below text.size(), because the lead byte is read without a bounds check.
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  uint32_t code = 0;
  uint32_t lowest = 0;
  // 0xC0 and 0xC1 are not accepted as leads because they could only start overlong two-byte forms,
  // and leads 0xF5..0xFF could only give values above U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // Each length has its own minimum, which rejects overlong forms: E0 80 80 decodes to 0, below
  // 0x800, so it gives 0. ED A0 80 decodes to 0xD800, a surrogate, and is rejected as well.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) {
      // Not UTF-8: the byte as a Latin-1 character, U+0080..U+00FF.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    // Valid multi-byte sequences are copied unchanged, since JSON allows any character unescaped
    // except the quote, the backslash and controls.
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  // Each byte is cast to unsigned char first, because std::toupper takes only values representable
  // as unsigned char (or EOF).
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Texts of different byte lengths are never equal, which lets the loop index both strings with
  // one i.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  // Empty text, or text made only of blanks, gives an empty string. Otherwise last exists and is
  // at or after first.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  // The search resumes after each match, so replaced text is never searched again: "aaa" with what
  // "aa" is replaced once and keeps its last "a".
  for (std::size_t found; (found = text.find(what, at)) != std::string_view::npos; at = found + what.size()) {
    out.append(text.substr(at, found - at));
    out.append(with);
  }
  out.append(text.substr(at));
  return out;
}

std::string RemoveChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c) out.push_back(ch);
  }
  return out;
}

std::string FirstUpper(std::string_view text) {
  std::string out(text);
  if (out.empty()) return out;
  const auto b0 = static_cast<unsigned char>(out[0]);
  // Only the two-byte Latin-1 supplement letters C3 A0..C3 BE are raised: ö (C3 B6) becomes C3 96,
  // which is Ö. Any other non-ASCII lead byte is left as it is.
  if (b0 < 0x80) {
    out[0] = static_cast<char>(std::toupper(b0));
  } else if (b0 == 0xC3 && out.size() > 1) {
    // Latin-1 supplement letters: lower case U+00E0..U+00FE (not U+00F7) map down by 0x20.
    const auto b1 = static_cast<unsigned char>(out[1]);
    if (b1 >= 0xA0 && b1 <= 0xBE && b1 != 0xB7) out[1] = static_cast<char>(b1 - 0x20);
  }
  return out;
}

std::vector<std::string_view> SplitWords(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  // Leading, trailing and repeated separators make no empty words, and an empty line gives an
  // empty vector.
  while ((pos = line.find_first_not_of(separators, pos)) != std::string_view::npos) {
    std::size_t end = line.find_first_of(separators, pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final LF ends the loop with start == size, so no empty line is added. "a\n\nb" gives "a", ""
  // and "b", and empty text gives no lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Only one CR directly before the LF is dropped. A CR anywhere else stays in the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string PadLeft(std::string_view text, std::size_t width) {
  // The width is counted in code points, not bytes: "ä" (two bytes) padded to 3 gets two spaces.
  const std::size_t len = Utf8Length(text);
  std::string out;
  if (len < width) out.assign(width - len, ' ');
  out.append(text);
  return out;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t len = Utf8Length(text);
  if (len < width) out.append(width - len, ' ');
  return out;
}

char LocaleDecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  // decimal_point[1] is read only once [0] is known not to be NUL. A separator longer than one
  // byte, such as a multi-byte UTF-8 character, falls back to '.'.
  if (conv && conv->decimal_point && conv->decimal_point[0] != '\0' && conv->decimal_point[1] == '\0') {
    return conv->decimal_point[0];
  }
  return '.';
}

}  // namespace corv
