#pragma once
// Where help and status texts go: the entry point installs the help opener (the help
// file in the browser) and the main window's status bar; until then both do nothing.
//
// Window thread only.
#include <functional>
#include <string>

namespace corv {

// Opens the help file at anchor ("#Sender"; empty: the start of the file).
void OpenHelp(const std::string& anchor);
void SetHelpOpener(std::function<void(const std::string& anchor)> opener);

// The text of the main window's status bar.
void ShowMainStatus(const std::string& text);
void SetMainStatusSink(std::function<void(const std::string& text)> sink);

}  // namespace corv
