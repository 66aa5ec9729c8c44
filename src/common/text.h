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
// The length of the valid UTF-8 sequence at text[at] (overlong forms, surrogates and
// code points above U+10FFFF are not valid); 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);
// text as a JSON string with its quotes: control characters, quote and backslash are
// escaped; valid UTF-8 stays as it is and every other byte is read as Latin-1, so that
// text from the network or a file always gives valid JSON.
std::string JsonString(std::string_view text);

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Removes blanks, tabs, CR and LF at both ends.
std::string Trim(std::string_view text);
// Removes every occurrence of c.
std::string RemoveChar(std::string_view text, char c);
// Every occurrence of what in text replaced by with, from left to right past each
// replacement; an empty what changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);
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
