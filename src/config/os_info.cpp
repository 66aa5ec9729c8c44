/*
 * Answers the program's questions about the system's name and language on Linux. The version
 * questions have a fixed answer, "Linux". The language answer chains three steps: MessagesLocale
 * picks the locale variable, UiLanguageOfLocale turns it into an English language name through a
 * code table, and LanguageNameFromUiLanguage maps that to the program's own name.
 */
#include "config/os_info.h"

#include <cstdlib>
#include <utility>

#include "common/text.h"

namespace corv {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes empty, which MessagesLocale then treats as unset.
  return value == nullptr ? std::string() : std::string(value);
}

// ISO 639 language codes and the English names of their languages.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"de", "German"},    {"en", "English"},    {"fr", "French"},    {"es", "Spanish"},    {"it", "Italian"},
    {"nl", "Dutch"},     {"pt", "Portuguese"}, {"pl", "Polish"},    {"cs", "Czech"},      {"sk", "Slovak"},
    {"hu", "Hungarian"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"uk", "Ukrainian"},  {"sv", "Swedish"},
    {"da", "Danish"},    {"nb", "Norwegian"},  {"nn", "Norwegian"}, {"no", "Norwegian"},  {"fi", "Finnish"},
    {"el", "Greek"},     {"tr", "Turkish"},    {"ja", "Japanese"},  {"zh", "Chinese"},    {"ko", "Korean"},
    {"ar", "Arabic"},    {"he", "Hebrew"},     {"sl", "Slovenian"}, {"hr", "Croatian"},   {"sr", "Serbian"},
    {"bg", "Bulgarian"}, {"et", "Estonian"},   {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"ca", "Catalan"},
    {"gsw", "German"},   {"nds", "German"},
};

}  // namespace

std::string VersionNameFromVersionText(std::string_view versionText) {
  const std::string v = Trim(versionText);
  if (v == "4.0") return "WinNT";
  if (v == "4.10") return "Win98";
  if (v == "4.90") return "WinME";
  if (v == "5.0") return "Win2000";
  if (v == "5.1") return "WinXP";
  // Empty is checked only after the known versions; any other text comes back trimmed, so " 6.1 "
  // gives "6.1".
  if (v.empty()) return "Unbekannt";
  return v;
}

bool IsNTFamilyName(std::string_view versionName) {
  return !(versionName == "Win95" || versionName == "Win98" || versionName == "WinME" || versionName == "Unbekannt");
}

std::string WindowsVersionName() {
  return "Linux";
}

bool IsNTFamily() {
  return IsNTFamilyName(WindowsVersionName());
}

std::string LanguageNameFromUiLanguage(std::string_view uiLanguage) {
  const std::string lower = LowerAscii(uiLanguage);
  std::string result = "." + std::string(uiLanguage);
  // Traced: "German" gives "Deutsch", "English" stays "English", "French" gives ".French". A name
  // containing both words ends as "English".
  if (lower.find("deutsch") != std::string::npos || lower.find("german") != std::string::npos) result = "Deutsch";
  if (lower.find("english") != std::string::npos || lower.find("englisch") != std::string::npos) result = "English";
  return result;
}

std::string MessagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
  if (!lcAll.empty()) return std::string(lcAll);
  if (!lcMessages.empty()) return std::string(lcMessages);
  return std::string(lang);
}

std::string UiLanguageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view name = locale;
  // "de_DE.UTF-8@euro" is cut at the first '.' or '@' to "de_DE", and the code before '_',
  // lower-cased, is "de".
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "English";
  const std::string code = LowerAscii(name.substr(0, name.find('_')));
  for (const auto& [iso, english] : kLanguages) {
    if (code == iso) return english;
  }
  // An unknown code returns language and territory as written, e.g. "xx_YY".
  return std::string(name);
}

std::string WindowsLanguageName() {
  // Example: with LC_ALL and LC_MESSAGES unset and LANG=de_AT.UTF-8, the steps give "de_AT.UTF-8",
  // "German" and then "Deutsch".
  return LanguageNameFromUiLanguage(UiLanguageOfLocale(MessagesLocale(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"))));
}

}  // namespace corv
