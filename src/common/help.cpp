/*
 * Keeps two process-wide callbacks in function-local statics; the Set functions replace them, and
 * OpenHelp and ShowMainStatus forward their text to them, doing nothing while none is installed.
 */
#include "common/help.h"

#include <utility>

namespace corv {

namespace {

// A function-local static is built on its first use, so a setter works whenever it is called.
std::function<void(const std::string&)>& HelpOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

std::function<void(const std::string&)>& StatusSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

}  // namespace

void OpenHelp(const std::string& anchor) {
  if (HelpOpener()) HelpOpener()(anchor);
}

void SetHelpOpener(std::function<void(const std::string& anchor)> opener) {
  HelpOpener() = std::move(opener);
}

void ShowMainStatus(const std::string& text) {
  if (StatusSink()) StatusSink()(text);
}

void SetMainStatusSink(std::function<void(const std::string& text)> sink) {
  StatusSink() = std::move(sink);
}

}  // namespace corv
