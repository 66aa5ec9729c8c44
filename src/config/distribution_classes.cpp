/*
 * Holds the delay and jitter class tables and their defaults, converts colours between the
 * settings file's byte order and 0xRRGGBB, and moves the tables to and from the settings file.
 * Class n sits at index n of each array, filled from entry n-1 of the default tables. Load changes
 * a class only for a key that is present, non-zero and in range. Save writes all four keys of
 * every class. The program-wide instance is a function-local static, built with the defaults on
 * first use.
 */
#include "config/distribution_classes.h"

#include "common/text.h"

namespace corv {

namespace {

// Entries 11 and 20 are 0, so by default delay classes 11 and 20 have no border.
constexpr uint16_t kDelayDefaults[20] = {5, 10,  15,  20,  30,  40,  50,  75,  100, 125,
                                         0, 150, 175, 200, 250, 300, 400, 500, 750, 0};
constexpr uint16_t kJitterDefaults[20] = {1, 2, 3, 4, 5, 7, 10, 15, 20, 25, 25, 30, 40, 50, 60, 80, 100, 125, 150, 0};
// Blue-green-red, from green through yellow to red.
constexpr TColor kColorDefaults[20] = {0x00B000, 0x00D000, 0x00E000, 0x00FF00, 0x00FF50, 0x00FF70, 0x00FF90,
                                       0x00FFB0, 0x00FFE0, 0x00FFFF, 0x00D4FF, 0x00B2FF, 0x0090FF, 0x0075FF,
                                       0x0062FF, 0x0047FF, 0x0032FF, 0x0011FF, 0x000AFF, 0x0000FF};

// Valid class numbers are 1..kClasses; index 0 of the arrays is never read through the accessors
// below.
bool Inside(int n) {
  return n >= 1 && n <= TDistributionClasses::kClasses;
}

}  // namespace

Rgb ToRgb(TColor color) {
  // Swaps the low and high bytes, keeps the middle one and drops the top byte: 0x0000FF (red in
  // the file's order) becomes 0xFF0000.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

TColor FromRgb(Rgb rgb) {
  // Swapping twice gives back the input, so the same function serves both directions; the mask
  // drops any bits above 24 first.
  return ToRgb(rgb & 0xFFFFFF);  // the same byte swap
}

TDistributionClasses::TDistributionClasses() {
  for (int n = 1; n <= kClasses; ++n) {
    DelayBorders[n] = kDelayDefaults[n - 1];
    JitterBorders[n] = kJitterDefaults[n - 1];
    DelayColors[n] = kColorDefaults[n - 1];
    JitterColors[n] = kColorDefaults[n - 1];
  }
}

void TDistributionClasses::Load(const IniFile& ini, std::vector<std::string>& rejected) {
  const auto border = [&](const std::string& key, uint16_t& value) {
    const int v = ini.ReadInteger(kSection, key, 0);
    // Reading 0 returns before any change, so the class keeps its constructor default.
    if (v == 0) return;
    if (v < 0 || v > 0xFFFF) {
      rejected.push_back(std::string(kSection) + "/" + key);
      return;
    }
    value = static_cast<uint16_t>(v);
  };
  const auto color = [&](const std::string& key, TColor& value) {
    const int v = ini.ReadInteger(kSection, key, 0);
    if (v == 0) return;
    if (v < 0 || v > 0xFFFFFF) {
      rejected.push_back(std::string(kSection) + "/" + key);
      return;
    }
    value = static_cast<TColor>(v);
  };
  for (int n = 1; n <= kClasses; ++n) {
    const std::string num = std::to_string(n);
    border("DelayPocketMax" + num, DelayBorders[n]);
    color("DelayColor" + num, DelayColors[n]);
    border("JitterPocketMax" + num, JitterBorders[n]);
    color("JitterColor" + num, JitterColors[n]);
  }
}

void TDistributionClasses::Save(IniFile& ini) const {
  for (int n = 1; n <= kClasses; ++n) {
    const std::string num = std::to_string(n);
    ini.WriteInteger(kSection, "DelayPocketMax" + num, DelayBorders[n]);
    ini.WriteInteger(kSection, "DelayColor" + num, DelayColors[n]);
    ini.WriteInteger(kSection, "JitterPocketMax" + num, JitterBorders[n]);
    ini.WriteInteger(kSection, "JitterColor" + num, JitterColors[n]);
  }
}

std::optional<uint16_t> TDistributionClasses::ParseBorder(std::string_view text) {
  const std::string trimmed = Trim(text);
  uint32_t value = 0;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checking after every digit keeps the value inside 32 bits: "70000" fails at its fifth digit.
    // An empty or blank text never enters the loop and yields 0.
    if (value > 0xFFFF) return std::nullopt;  // stops before a long text could overflow
  }
  return static_cast<uint16_t>(value);
}

std::string TDistributionClasses::BorderText(uint16_t border) {
  return border == 0 ? std::string() : std::to_string(border);
}

TDistributionClasses& DistributionClass() {
  static TDistributionClasses classes;
  return classes;
}

uint16_t GetDelayBorder(int n) {
  return Inside(n) ? DistributionClass().DelayBorders[n] : 0;
}

uint16_t GetJitterBorder(int n) {
  return Inside(n) ? DistributionClass().JitterBorders[n] : 0;
}

TColor GetDelayColor(int n) {
  return Inside(n) ? DistributionClass().DelayColors[n] : 0;
}

TColor GetJitterColor(int n) {
  return Inside(n) ? DistributionClass().JitterColors[n] : 0;
}

}  // namespace corv
