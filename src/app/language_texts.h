#pragma once
// Loading the vocabulary from the language file, and the weekday abbreviations the
// program writes dates with.
//
// Window thread only (at start; read afterwards).
#include <array>
#include <string>

#include "common/dialogs.h"

namespace corv {

struct LanguageSettings {
  // The language file's name; the main window sets "ENG.INI" before the first load.
  std::string LanguageFileName = "DEU.INI";
  // The folder of the running program, ending with "/".
  std::string LanguageDir;
  // A second folder tried when the file is not in LanguageDir (the shipped files); may be empty.
  std::string SecondDir;
};

LanguageSettings& Language();

// Loads the vocabulary from LanguageDir + LanguageFileName (or the second folder).
// With switchToolkitTexts, first selects the toolkit texts by the file's name: exactly
// "DEU.INI", "ENG.INI" or "FRA.INI" (case matters), anything else German. A missing
// file gives the error box "General language file "<path>" is missing!" (in dialogs)
// and keeps the texts. Returns whether a file was read.
bool LoadLanguageTexts(Dialogs& dialogs, bool switchToolkitTexts);

// The two-letter abbreviation of day (0 = Monday .. 6 = Sunday) from the vocabulary; for
// another day number result is left as it is.
void WeekdayAbbreviation(int day, std::string& result);

// The program-wide weekday abbreviations, Sunday first, as set by the last load.
const std::array<std::string, 7>& ProgramWeekdayAbbreviations();

}  // namespace corv
