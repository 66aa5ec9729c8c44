/*
 * Keeps the language settings and the weekday abbreviations as function-local statics, filled by
 * LoadLanguageTexts. It picks the file from the program folder or the second folder, reads every
 * vocabulary key with the current text as its default, then rebuilds the Sunday-first weekday
 * array from the vocabulary. WeekdayAbbreviation reads the vocabulary directly, so it follows the
 * current texts too.
 */
#include "app/language_texts.h"

#include <sys/stat.h>

#include "common/ini_file.h"
#include "common/toolkit_texts.h"
#include "common/vocabulary.h"

namespace corv {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Sunday first; these built-in texts stand until a successful load replaces them.
std::array<std::string, 7>& Weekdays() {
  static std::array<std::string, 7> days{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  return days;
}

// Monday first, so index 6 is Sunday, matching the 0 = Monday numbering of WeekdayAbbreviation.
constexpr const char* kWeekdayKeys[7] = {"CmtMonday2", "CmtTuesday2",  "CmtWednesday2", "CmtThursday2",
                                         "CmtFriday2", "CmtSaturday2", "CmtSunday2"};

}  // namespace

LanguageSettings& Language() {
  static LanguageSettings settings;
  return settings;
}

bool LoadLanguageTexts(Dialogs& dialogs, bool switchToolkitTexts) {
  const LanguageSettings& lang = Language();
  if (switchToolkitTexts) {
    // The name decides, exactly as written, whether or not the file exists.
    int language = 1;
    // Any other name, DEU.INI included, keeps toolkit language 1.
    if (lang.LanguageFileName == "ENG.INI") language = 2;
    if (lang.LanguageFileName == "FRA.INI") language = 3;
    SelectToolkitLanguage(language);
  }
  const std::string first = lang.LanguageDir + lang.LanguageFileName;
  std::string path = first;
  if (!IsFile(path) && !lang.SecondDir.empty() && IsFile(lang.SecondDir + lang.LanguageFileName)) {
    path = lang.SecondDir + lang.LanguageFileName;
  }
  if (!IsFile(path)) {
    // The box names the first path even when the second folder was tried as well.
    dialogs.Error("General language file \"" + first + "\" is missing!");
    return false;
  }
  IniFile ini(path);
  if (!ini.Load()) {
    dialogs.Error("General language file \"" + path + "\" cannot be read: " + ini.Error());
    return false;
  }
  for (const VocabularyKey& entry : VocabularyKeys()) {
    // The current text is the default: a key missing from the file keeps it.
    SetVocabulary(entry.Key, ini.ReadString(entry.Section, entry.Key, Vocabulary(entry.Key)));
  }
  std::array<std::string, 7>& days = Weekdays();
  days[0] = Vocabulary("CmtSunday2");
  // kWeekdayKeys[0..5] (Monday..Saturday) fill days[1..6], after Sunday at days[0].
  for (int d = 0; d < 6; ++d) days[d + 1] = Vocabulary(kWeekdayKeys[d]);
  return true;
}

void WeekdayAbbreviation(int day, std::string& result) {
  if (day < 0 || day > 6) return;
  result = Vocabulary(kWeekdayKeys[day]);
}

const std::array<std::string, 7>& ProgramWeekdayAbbreviations() {
  return Weekdays();
}

}  // namespace corv
