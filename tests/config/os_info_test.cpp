/*
 * Tests how OS version text and locale settings become the names the program shows. Known version
 * numbers map to fixed Windows names, and "Linux" counts as NT family. UI language names reduce to
 * Deutsch, English, or the name with a leading dot. The messages locale is the first non-empty one
 * of LC_ALL, LC_MESSAGES and LANG. LocaleEnvironment saves and restores those three variables
 * around each test, so Set can change them freely.
 */
#include "config/os_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace corv {
namespace {

TEST(OsInfo, VersionNames) {
  EXPECT_EQ(VersionNameFromVersionText("4.0"), "WinNT");
  EXPECT_EQ(VersionNameFromVersionText("4.10"), "Win98");
  EXPECT_EQ(VersionNameFromVersionText("4.90"), "WinME");
  EXPECT_EQ(VersionNameFromVersionText("5.0"), "Win2000");
  EXPECT_EQ(VersionNameFromVersionText("5.1"), "WinXP");
  // An unknown version comes back trimmed but otherwise as given; empty or blank text gives
  // "Unbekannt".
  EXPECT_EQ(VersionNameFromVersionText(" 5.2 "), "5.2");
  EXPECT_EQ(VersionNameFromVersionText(""), "Unbekannt");
  EXPECT_EQ(VersionNameFromVersionText("  "), "Unbekannt");
  EXPECT_EQ(WindowsVersionName(), "Linux");
}

TEST(OsInfo, Family) {
  for (const char* old : {"Win95", "Win98", "WinME", "Unbekannt"}) EXPECT_FALSE(IsNTFamilyName(old)) << old;
  // Any name outside the old list counts as NT family, the raw "5.2" and "Linux" included.
  for (const char* nt : {"WinNT", "Win2000", "WinXP", "5.2", "Linux"}) EXPECT_TRUE(IsNTFamilyName(nt)) << nt;
  EXPECT_TRUE(IsNTFamily());
}

TEST(OsInfo, LanguageRule) {
  EXPECT_EQ(LanguageNameFromUiLanguage("Deutsch (Deutschland)"), "Deutsch");
  EXPECT_EQ(LanguageNameFromUiLanguage("German"), "Deutsch");
  EXPECT_EQ(LanguageNameFromUiLanguage("English (United States)"), "English");
  EXPECT_EQ(LanguageNameFromUiLanguage("Englisch (Großbritannien)"), "English");
  // Both tests match: the English one comes second and wins.
  EXPECT_EQ(LanguageNameFromUiLanguage("German English"), "English");
  // A language that is neither German nor English gets a leading dot, so an empty name gives just
  // ".".
  EXPECT_EQ(LanguageNameFromUiLanguage("French"), ".French");
  EXPECT_EQ(LanguageNameFromUiLanguage(""), ".");
}

TEST(OsInfo, MessagesLocaleOrder) {
  EXPECT_EQ(MessagesLocale("de_DE.UTF-8", "fr_FR", "en_US"), "de_DE.UTF-8");
  EXPECT_EQ(MessagesLocale("", "fr_FR", "en_US"), "fr_FR");
  EXPECT_EQ(MessagesLocale("", "", "en_US"), "en_US");
  EXPECT_EQ(MessagesLocale("", "", ""), "");
}

TEST(OsInfo, UiLanguageOfLocale) {
  EXPECT_EQ(UiLanguageOfLocale("de_DE.UTF-8"), "German");
  EXPECT_EQ(UiLanguageOfLocale("de_AT@euro"), "German");
  EXPECT_EQ(UiLanguageOfLocale("de"), "German");
  EXPECT_EQ(UiLanguageOfLocale("en_GB.UTF-8"), "English");
  EXPECT_EQ(UiLanguageOfLocale("fr_FR.UTF-8"), "French");
  // C, C.UTF-8, POSIX and an empty locale all count as English; an unknown locale yields its text
  // up to the dot.
  EXPECT_EQ(UiLanguageOfLocale("C"), "English");
  EXPECT_EQ(UiLanguageOfLocale("C.UTF-8"), "English");
  EXPECT_EQ(UiLanguageOfLocale("POSIX"), "English");
  EXPECT_EQ(UiLanguageOfLocale(""), "English");
  EXPECT_EQ(UiLanguageOfLocale("xx_YY.UTF-8"), "xx_YY");
}

// Sets the locale variables for one test and puts them back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // Records each variable in kNames order, with nullopt for an unset one, so TearDown can tell
  // unset apart from empty.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = getenv(name);
      saved_.push_back(v == nullptr ? std::nullopt : std::optional<std::string>(v));
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  // nullptr unsets a variable; any other text, even "", sets it.
  static void Set(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* values[] = {lcAll, lcMessages, lang};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (values[i] == nullptr) {
        unsetenv(kNames[i]);
      } else {
        setenv(kNames[i], values[i], 1);
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, LanguageNameFromTheEnvironment) {
  Set(nullptr, nullptr, "de_DE.UTF-8");
  EXPECT_EQ(WindowsLanguageName(), "Deutsch");
  Set(nullptr, "en_US.UTF-8", "de_DE.UTF-8");
  EXPECT_EQ(WindowsLanguageName(), "English");
  Set("fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8");
  EXPECT_EQ(WindowsLanguageName(), ".French");
  Set("", "", "de_CH.UTF-8");  // empty variables count as unset
  EXPECT_EQ(WindowsLanguageName(), "Deutsch");
  Set(nullptr, nullptr, nullptr);
  // With all three variables unset, the language falls back to English.
  EXPECT_EQ(WindowsLanguageName(), "English");
  Set(nullptr, nullptr, "C.UTF-8");
  EXPECT_EQ(WindowsLanguageName(), "English");
}

}  // namespace
}  // namespace corv
