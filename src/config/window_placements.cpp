/*
 * Keeps two maps per window name: a pointer to the live placement target, and the last placement
 * read from the file or taken from a target as it unregistered. Current prefers the live target
 * over the stored value. Save and the per-key defaults in Load both go through Current, so a
 * registered window's actual place wins over what the file said. Load and Save walk only the fixed
 * list of known windows through the single-window functions, and Resizable decides whether width
 * and height are applied.
 */
#include "config/window_placements.h"

#include <algorithm>

namespace corv {

// The order here is the order in which Load and Save visit windows; names outside this list are
// never read or written by them.
const std::vector<std::string>& WindowPlacements::KnownWindows() {
  static const std::vector<std::string> names = {"FormCorvameterMain",
                                                 "FormConf",
                                                 "FormVantorDriver",
                                                 "FormSendPkts",
                                                 "FormReceivePkts",
                                                 "FormLog",
                                                 "FormFrameNumLog",
                                                 "FormGIF",
                                                 "FormGraphReceivedSequence",
                                                 "FormGraphPacketDelays",
                                                 "FormGraphReceivedPercentage",
                                                 "FormGraphJitterPerInterval",
                                                 "FormGraphDelayPerInterval",
                                                 "FormGraphDelayAndJitterDistribution",
                                                 "FormStoreSingleTestResultsToHTML",
                                                 "FormDetermineDelay",
                                                 "FormProfileMode",
                                                 "FormProfileEditor",
                                                 "FormWebServer",
                                                 "FormProfileResults",
                                                 "FormAddressScan",
                                                 "FormTestTypeEdit",
                                                 "FormGenerateProfile",
                                                 "FormReportConfig"};
  return names;
}

// Linear search over eleven names; every other name, known or not, gets position only.
bool WindowPlacements::Resizable(const std::string& window) {
  static const std::vector<std::string> sized = {"FormLog",
                                                 "FormFrameNumLog",
                                                 "FormGraphPacketDelays",
                                                 "FormGraphDelayAndJitterDistribution",
                                                 "FormGraphReceivedPercentage",
                                                 "FormGraphReceivedSequence",
                                                 "FormGraphDelayPerInterval",
                                                 "FormGraphJitterPerInterval",
                                                 "FormProfileResults",
                                                 "FormAddressScan",
                                                 "FormTestTypeEdit"};
  return std::find(sized.begin(), sized.end(), window) != sized.end();
}

// Registering a name again replaces the earlier target without taking its placement. A stored
// placement is applied at once; without one the widget keeps its current place.
void WindowPlacements::Register(const std::string& window, PlacementTarget& target) {
  targets_[window] = &target;
  auto it = stored_.find(window);
  if (it != stored_.end()) target.ApplyPlacement(it->second, Resizable(window));
}

// Only the target currently registered under the name can unregister it. A call with an older or
// different target is ignored, so it cannot drop the newer registration.
void WindowPlacements::Unregister(const std::string& window, const PlacementTarget& target) {
  auto it = targets_.find(window);
  if (it == targets_.end() || it->second != &target) return;
  // The file keeps the window's last place.
  stored_[window] = target.Placement();
  targets_.erase(it);
}

bool WindowPlacements::Registered(const std::string& window) const {
  return targets_.count(window) != 0;
}

std::optional<WindowPlacement> WindowPlacements::Current(const std::string& window) const {
  auto t = targets_.find(window);
  if (t != targets_.end()) return t->second->Placement();
  auto s = stored_.find(window);
  if (s != stored_.end()) return s->second;
  return std::nullopt;
}

void WindowPlacements::LoadWindowPlacement(const IniFile& ini, const std::string& window, bool withSize) {
  const std::string prefix = window + "-";
  bool any = false;
  // With none of the four keys present, stored_ and the target are left untouched.
  for (const char* k : {"Left", "Top", "Width", "Height"}) any = any || ini.ValueExists(kSection, prefix + k);
  if (!any) return;  // the window keeps its design place
  // Missing keys fall back to the current placement, or to zeros when there is none. For example,
  // a file with only Left=100 for a window registered at (20,30,400,300) gives (100,30,400,300).
  WindowPlacement p = Current(window).value_or(WindowPlacement{});
  p.Left = ini.ReadInteger(kSection, prefix + "Left", p.Left);
  p.Top = ini.ReadInteger(kSection, prefix + "Top", p.Top);
  p.Width = ini.ReadInteger(kSection, prefix + "Width", p.Width);
  p.Height = ini.ReadInteger(kSection, prefix + "Height", p.Height);
  // Remembered so that Save writes it back while the window is absent and Register applies it if
  // the window comes later.
  stored_[window] = p;
  auto t = targets_.find(window);
  if (t != targets_.end()) t->second->ApplyPlacement(p, withSize);
}

void WindowPlacements::SaveWindowPlacement(IniFile& ini, const std::string& window) const {
  const std::optional<WindowPlacement> p = Current(window);
  // A window with no known placement gets nothing written, so any keys it already has in the file
  // stay as they were.
  if (!p) return;
  const std::string prefix = window + "-";
  ini.WriteInteger(kSection, prefix + "Left", p->Left);
  ini.WriteInteger(kSection, prefix + "Top", p->Top);
  ini.WriteInteger(kSection, prefix + "Width", p->Width);
  ini.WriteInteger(kSection, prefix + "Height", p->Height);
}

void WindowPlacements::Load(const IniFile& ini) {
  for (const std::string& w : KnownWindows()) LoadWindowPlacement(ini, w, Resizable(w));
}

void WindowPlacements::Save(IniFile& ini) const {
  for (const std::string& w : KnownWindows()) SaveWindowPlacement(ini, w);
}

}  // namespace corv
