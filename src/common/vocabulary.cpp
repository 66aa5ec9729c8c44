#include "common/vocabulary.h"

#include <array>

#include "common/text.h"

namespace corv {

namespace {

struct VocabularyEntry {
  const char* Section;
  const char* Key;
  std::size_t Capacity;
  const char* BuiltIn;
  std::string Text;
};

// The entries the program's messages use so far, with their built-in (German) texts.
// The language file loader fills in the rest of the vocabulary.
std::array<VocabularyEntry, 7>& Entries() {
  static std::array<VocabularyEntry, 7> entries{{
      {"Common", "CmtCantCreateDir", 50, "Dies Directory kann nicht angelegt werden!", {}},
      {"Common", "CmtCantWriteFile", 30, "kann nicht geschrieben werden.", {}},
      {"Common", "CmtEntries", 20, "Einträge", {}},
      {"Common", "CmtDelete", 20, "löschen", {}},
      {"Common", "CmtError", 10, "Fehler", {}},
      {"Common", "CmtFile", 20, "Datei", {}},
      {"Common", "CmtNotFound", 30, "nicht gefunden.", {}},
  }};
  static bool initialised = false;
  if (!initialised) {
    for (auto& e : entries) e.Text = e.BuiltIn;
    initialised = true;
  }
  return entries;
}

VocabularyEntry* Find(std::string_view key) {
  for (auto& e : Entries()) {
    if (EqualsNoCase(e.Key, key)) return &e;
  }
  return nullptr;
}

}  // namespace

std::string Vocabulary(std::string_view key) {
  const VocabularyEntry* e = Find(key);
  return e ? e->Text : std::string();
}

bool SetVocabulary(std::string_view key, std::string_view text) {
  VocabularyEntry* e = Find(key);
  if (!e) return false;
  e->Text = Utf8Left(text, e->Capacity);
  return true;
}

void ResetVocabulary() {
  for (auto& e : Entries()) e.Text = e.BuiltIn;
}

}  // namespace corv
