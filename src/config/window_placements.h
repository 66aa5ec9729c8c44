#pragma once
// Where the program's windows stand on the screen (section "ScreenPositions": four
// integer keys per window, "<component name>-Left", "-Top", "-Width", "-Height").
//
// Each window that has a place registers a target that tells and takes its placement
// (a Qt view registers its widget, see config/ui/placement_binding.h). The registry
// also remembers what the file said for windows that are not there (not built, or not
// yet registered), so that saving writes those keys back unchanged and a window
// registered later still gets its stored place. Keys of windows the registry does not
// know stay in the file untouched.
//
// Window thread only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"

namespace corv {

struct WindowPlacement {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

class PlacementTarget {
 public:
  virtual ~PlacementTarget() = default;
  virtual WindowPlacement Placement() const = 0;
  // withSize: Width and Height too (only resizable windows take them).
  virtual void ApplyPlacement(const WindowPlacement& placement, bool withSize) = 0;
};

class WindowPlacements {
 public:
  static constexpr const char* kSection = "ScreenPositions";

  // The 24 windows whose placements are stored, in their order.
  static const std::vector<std::string>& KnownWindows();
  // Whether a window takes its stored width and height as well as its position.
  static bool Resizable(const std::string& window);

  // The target must stay alive until Unregister. A placement read from the file before
  // is applied at once.
  void Register(const std::string& window, PlacementTarget& target);
  void Unregister(const std::string& window, const PlacementTarget& target);
  bool Registered(const std::string& window) const;

  // Reads the keys of every known window, each with the window's current value as
  // default, and applies them (size only to the resizable ones). Windows absent here
  // keep what was read for them.
  void Load(const IniFile& ini);
  // Writes the four keys of every known window that has a placement (registered, or
  // read from the file).
  void Save(IniFile& ini) const;

  // One window's keys (LoadWindowPlacement / SaveWindowPlacement).
  void LoadWindowPlacement(const IniFile& ini, const std::string& window, bool withSize);
  void SaveWindowPlacement(IniFile& ini, const std::string& window) const;

  // The placement known for a window: its target's, else the one read from the file.
  std::optional<WindowPlacement> Current(const std::string& window) const;

 private:
  std::map<std::string, PlacementTarget*> targets_;
  std::map<std::string, WindowPlacement> stored_;
};

}  // namespace corv
