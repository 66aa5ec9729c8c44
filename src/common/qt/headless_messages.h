#pragma once
// Qt's own messages in a run without windows. Qt writes notes on standard error that
// nobody at a server asked for (a missing XDG_RUNTIME_DIR, what the offscreen platform
// cannot do for a chart's window, ...): a headless run keeps standard error for what
// its user asked for and for real problems. So debug, informational and warning
// messages of Qt are dropped there (warnings may go to a log of the program's own);
// critical and fatal ones still reach standard error as Qt would write them.
//
// Install on the window thread, before the QCoreApplication is created so that its
// own start-up notes are caught too. The handler runs on whatever thread Qt writes
// from; the warning sink is only called on the thread that installed it.
#include <functional>
#include <string>

namespace corv {

// warningSink, when set, gets the text of each dropped warning; it may itself drop it
// (before the program has a log, for instance).
void InstallHeadlessQtMessageHandler(std::function<void(const std::string& text)> warningSink = {});

}  // namespace corv
