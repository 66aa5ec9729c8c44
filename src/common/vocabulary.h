#pragma once
// The vocabulary: short words and phrases that messages are built from. Each entry has
// a section and key in the language file, a capacity in characters and a built-in
// (German) text; the language file replaces the texts at start.
//
// Window thread only (written at start, read afterwards).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

struct VocabularyKey {
  std::string Section;
  std::string Key;  // as asked for in the file; "CmtStarted " and "CmtFinished " end with a blank
  std::size_t Capacity;
  std::string BuiltIn;
};

// All 169 entries, in file order.
const std::vector<VocabularyKey>& VocabularyKeys();

// The current text of a key ("CmtCantWriteFile"); empty for an unknown key. Keys match
// without regard to case and to blanks at their ends.
std::string Vocabulary(std::string_view key);

// Replaces the text of a known key, cut to the entry's capacity in characters.
// Returns false for an unknown key.
bool SetVocabulary(std::string_view key, std::string_view text);

// Restores every entry to its built-in text.
void ResetVocabulary();

}  // namespace corv
