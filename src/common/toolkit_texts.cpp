/*
 * Holds one table of toolkit texts per language, plus a current set that ToolkitTextOf indexes and
 * SelectToolkitLanguage overwrites with copies of whole tables. The current and remembered sets
 * are function-local statics that start as copies of the first table. A reference returned by
 * ToolkitTextOf keeps pointing at the same slot, so after a later selection it shows the newly
 * selected text.
 */
#include "common/toolkit_texts.h"

#include <array>

namespace corv {

namespace {

using TextSet = std::array<std::string, ToolkitTextCount>;

// German, English, French, in the order of ToolkitText.
const std::array<TextSet, 3>& Languages() {
  // Each inner list gives the strings in enum order and must have ToolkitTextCount entries. Any
  // missing entry at the end would be an empty string.
  static const std::array<TextSet, 3> languages{{
      {"OK",         "Abbrechen",   "&Ja",          "&Nein",       "&Hilfe",
       "S&chließen", "&Ignorieren", "&Wiederholen", "Abbrechen",   "&Alle",
       "Warnung",    "Fehler",      "Information",  "Bestätigung", "&Ja",
       "&Nein",      "OK",          "Abbrechen",    "&Hilfe",      "Keine Hilfe verfügbar",
       "Hilfe",      "&Abbrechen",  "&Wiederholen", "&Ignorieren", "&Alle",
       "&Alle Nein", "A&lle Ja"},
      {"OK",         "&Cancel",    "&Yes",        "&No",     "&Help",
       "&Close",     "&Ignore",    "&Retry",      "&Abort",  "&All",
       "Warning",    "Error",      "Information", "Confirm", "&Yes",
       "&No",        "OK",         "Cancel",      "&Help",   "No Help available",
       "Help",       "&Abort",     "&Retry",      "&Ignore", "&All",
       "N&o to All", "&Yes to All"},
      {"OK",          "&Annuler",       "&Oui",          "&Non",
       "&Help",       "&Fermer",        "&Ignorer",      "&Retenter",
       "&Abandon",    "&Tout",          "Avertissement", "Erreur",
       "Information", "Confirmation",   "&Oui",          "&Non",
       "OK",          "&Annuler",       "&Aide",         "Aucun aide disponible",
       "Aide",        "&Abandon",       "&Retenter",     "&Ignorer",
       "&Tout",       "Non &pour tout", "&Oui pour tout"},
  }};
  return languages;
}

TextSet& Current() {
  static TextSet current = Languages()[0];
  return current;
}

TextSet& Remembered() {
  static TextSet remembered = Languages()[0];
  return remembered;
}

}  // namespace

void SelectToolkitLanguage(int language) {
  switch (language) {
    // Case 0 saves a copy of the current set and case 1 restores it. Restoring without an earlier
    // save gives the first table.
    case 0: Remembered() = Current(); break;
    case 1: Current() = Remembered(); break;
    case 2: Current() = Languages()[1]; break;
    case 3: Current() = Languages()[2]; break;
    default: break;
  }
}

const std::string& ToolkitTextOf(ToolkitText which) {
  // The enum's values run from 0 to 26 in declaration order and index the array directly.
  return Current()[static_cast<int>(which)];
}

}  // namespace corv
