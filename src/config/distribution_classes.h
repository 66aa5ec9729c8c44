#pragma once
// The classes into which delay and jitter values are sorted (section "Distribution
// Graph" of the settings file): 20 classes each, class n (1..19) takes the values below
// its upper border that no lower class took, class 20 the values at or above border 19.
// Each class has a colour. A border of 0 is an empty class border (delay class 11 by
// default): it never takes a value.
//
// Colours are Windows colour values as the settings file keeps them: red in the low
// byte (0x00BBGGRR). ToRgb gives the 0xRRGGBB form the views use.
//
// Window thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/controls.h"
#include "common/ini_file.h"

namespace corv {

using TColor = uint32_t;

Rgb ToRgb(TColor color);
TColor FromRgb(Rgb rgb);

struct TDistributionClasses {
  static constexpr int kClasses = 20;
  static constexpr const char* kSection = "Distribution Graph";

  TDistributionClasses();  // the defaults

  // Index 0 is unused; classes are 1..20.
  std::array<uint16_t, kClasses + 1> DelayBorders{};
  std::array<uint16_t, kClasses + 1> JitterBorders{};
  std::array<TColor, kClasses + 1> DelayColors{};
  std::array<TColor, kClasses + 1> JitterColors{};

  // For n = 1..20: DelayPocketMax n, DelayColor n, JitterPocketMax n, JitterColor n, each
  // with default 0; 0 (or a value that is not a number) keeps the class as it is. A
  // border above 65535 is not a border and is named in rejected as "section/key".
  void Load(const IniFile& ini, std::vector<std::string>& rejected);
  // Writes the four keys of every class; a class without border writes 0.
  void Save(IniFile& ini) const;

  // A border as the user types it: empty (or only blanks) is 0, no border; a whole
  // number 0..65535, blanks around it allowed, is that border in ms. Anything else
  // (a sign, a fraction, a unit, a larger number) is no border: nothing.
  static std::optional<uint16_t> ParseBorder(std::string_view text);
  // A border as the grid shows it: empty for 0.
  static std::string BorderText(uint16_t border);
};

// The program-wide classes, read by the receiver and the distribution graph.
TDistributionClasses& DistributionClass();

// Border (ms) and colour of class n (1..20); 0 outside that range.
uint16_t GetDelayBorder(int n);
uint16_t GetJitterBorder(int n);
TColor GetDelayColor(int n);
TColor GetJitterColor(int n);

}  // namespace corv
