#pragma once
// Small text helpers. Text is UTF-8; "characters" are Unicode code points.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The first n characters of text (never splitting a UTF-8 sequence).
std::string Utf8Left(std::string_view text, std::size_t n);
// Number of characters in text.
std::size_t Utf8Length(std::string_view text);
// True when text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// Reads single-byte Western text (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view text);

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Removes blanks, tabs, CR and LF at both ends.
std::string Trim(std::string_view text);
// Removes every occurrence of c.
std::string RemoveChar(std::string_view text, char c);
// The text with its first character in upper case ("löschen" gives "Löschen").
std::string FirstUpper(std::string_view text);
// The words of line, split at any of the separator characters (runs count as one).
std::vector<std::string_view> SplitWords(std::string_view line, std::string_view separators = " \t\r\f\v");
// The lines of text without their line ends (LF or CR LF); no empty line after a final LF.
std::vector<std::string_view> SplitLines(std::string_view text);
// Calls f(line) for each line of text, as SplitLines cuts them.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  for (std::string_view line : SplitLines(text)) f(line);
}
// Right-aligns text in a field of width characters (never cuts).
std::string PadLeft(std::string_view text, std::size_t width);
// Left-aligns text in a field of width characters (never cuts).
std::string PadRight(std::string_view text, std::size_t width);

// The decimal separator of the C library's current locale ('.' when it names none or
// one of more than one character).
char LocaleDecimalSeparator();

}  // namespace corv
