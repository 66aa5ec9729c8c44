#pragma once
// The vocabulary: short words and phrases that messages are built from. Each entry
// starts with its built-in text; the language file replaces them at start.
//
// Window thread only.
#include <string>
#include <string_view>

namespace corv {

// The current text of a vocabulary key ("CmtCantWriteFile"); empty for an unknown key.
std::string Vocabulary(std::string_view key);

// Replaces the text of a known key, cut to the entry's capacity in characters.
// Returns false for an unknown key.
bool SetVocabulary(std::string_view key, std::string_view text);

// Restores every entry to its built-in text.
void ResetVocabulary();

}  // namespace corv
