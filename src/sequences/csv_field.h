#pragma once
// Reading one field of a line of the program's own comma-separated tables (the test
// types, the test sequences). The writers quote a field only when it holds the
// separator, and never escape a quote, so the reader is as simple as that:
//
// - the rest of the line begins with a double quote: the field is the text up to the
//   next double quote, and reading goes on two characters after it (past the quote and
//   the separator that follows); without a closing quote the field is empty and nothing
//   of the line is left;
// - otherwise the field is the text up to the next separator with every double quote
//   removed, and reading goes on after the separator; without a further separator the
//   field is the rest of the line.
//
// A field is cut to MaxCsvFieldLength characters and the rest of the line, after each
// field, to MaxCsvRestLength characters (characters, not bytes: UTF-8 is never split).
//
// Any thread.
#include <cstddef>
#include <string>

namespace corv {

inline constexpr std::size_t MaxCsvFieldLength = 50;
inline constexpr std::size_t MaxCsvRestLength = 255;

// Takes the next field off the front of rest and returns it; rest keeps what follows.
std::string ReadCsvField(std::string& rest, char separator = ',');

}  // namespace corv
