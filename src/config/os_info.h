#pragma once
// The names of the operating system and of its user-interface language that select the
// label texts of the IP configuration listing (adapter_list.h).
//
// On Linux the system family is "Linux" (there is no version refusal), and the
// user-interface language is that of the locale's messages: LC_ALL, else LC_MESSAGES,
// else LANG (the POSIX order; an empty variable counts as unset). The locale's language
// code is turned into the English name of the language ("de_DE.UTF-8" gives "German"),
// and the program's rule then makes the program's language name of it.
//
// Any thread (reads the environment).
#include <string>
#include <string_view>

namespace corv {

// "Linux".
std::string WindowsVersionName();
// True unless the version name is "Win95", "Win98", "WinME" or "Unbekannt" (so true
// on Linux).
bool IsNTFamily();

// The language name of the locale of this process's environment (see below).
std::string WindowsLanguageName();

// --- The pieces, with the system's answers given, for tests ---

// The version rule of the Windows family: "4.0" → "WinNT", "4.10" → "Win98", "4.90" → "WinME",
// "5.0" → "Win2000", "5.1" → "WinXP"; any other text trimmed; "Unbekannt" when empty.
std::string VersionNameFromVersionText(std::string_view versionText);
// The family rule for a version name.
bool IsNTFamilyName(std::string_view versionName);

// The language rule for a user-interface language name, compared in lower case:
// containing "deutsch" or "german" → "Deutsch"; containing "english" or "englisch" →
// "English" (tested second, so it wins); neither → "." + the name as given.
std::string LanguageNameFromUiLanguage(std::string_view uiLanguage);

// The locale of messages from the three variables' values (empty = unset): LC_ALL,
// else LC_MESSAGES, else LANG; empty when none is set.
std::string MessagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

// The user-interface language name of a locale name such as "de_DE.UTF-8@euro": the
// English name of its language code ("German", "English", "French", ...); for a code
// this table does not know, the locale's language and territory as written ("xx_YY").
// The locales "C" and "POSIX", and no locale at all, are the untranslated system,
// whose messages are English: "English".
std::string UiLanguageOfLocale(std::string_view locale);

}  // namespace corv
