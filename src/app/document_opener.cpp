/*
 * Opens pages and the help through the Desktop interface, falling back step by step and reporting
 * each failure through Dialogs. OpenInBrowser tries the desktop's open on the URL form first, then
 * the registered browser, asking Retry or Cancel while none is registered, then the start command
 * on the page without its anchor. OpenHelpFile passes an anchor only through the program
 * associated with the help file, and uses the desktop's open when no anchor is given.
 */
#include "app/document_opener.h"

#include "common/vocabulary.h"

namespace corv {

DocumentOpener::DocumentOpener(Desktop& desktop, Dialogs& dialogs) : desktop_(desktop), dialogs_(dialogs) {}

bool DocumentOpener::OpenInBrowser(const std::string& target) {
  // A local page with an anchor only opens as a file URL.
  const std::string url = TargetAsUrl(target);
  if (desktop_.ShellOpen(url)) return true;

  std::vector<std::string> browser = desktop_.RegisteredBrowser();
  // The loop ends only when a browser is registered, or when the answer is anything but Retry. In
  // that case it returns false without trying the start command or showing the final error box.
  while (browser.empty()) {
    MessageRequest ask{MsgIcon::Error, "No HTML-Browser found on this system...", MsgButtons::RetryCancel,
                       MsgResult::Retry, Vocabulary("CmtError")};
    if (dialogs_.Show(ask) != MsgResult::Retry) return false;
    browser = desktop_.RegisteredBrowser();
  }
  if (desktop_.Start(BrowserCommandFor(browser, url))) return true;
  // RunStartCommand gets the original target rather than the URL, and cuts it at '#' itself.
  if (RunStartCommand(target)) return true;

  dialogs_.Show(MessageRequest{MsgIcon::Error, "Can´´t start HTML-Browser...", MsgButtons::Ok, MsgResult::Ok,
                               Vocabulary("CmtError")});
  return false;
}

bool DocumentOpener::RunStartCommand(const std::string& target) {
  const std::string page = target.substr(0, target.find('#'));
  const std::string commandLine = "start " + page;
  std::string text = "Call external program \"" + commandLine + "\" : ";
  const std::string error = " " + Vocabulary("CmtError") + ": ";
  switch (desktop_.StartCommand(page)) {
    case StartOutOfMemory: text += error + "Not enough memory."; break;
    case StartFileNotFound: text += error + Vocabulary("CmtFile") + " " + Vocabulary("CmtNotFound") + "."; break;
    case StartPathNotFound: text += error + Vocabulary("CmtPath") + " " + Vocabulary("CmtNotFound") + "."; break;
    case StartBadFormat:
      text += error + "EXE-" + Vocabulary("CmtFile") + " " + Vocabulary("CmtIncorrectFormat") + ".";
      break;
    // Any code not listed counts as success, including every value above 32. Only the four known
    // failures produce the warning text.
    default: return true;  // "... successfully executed."
  }
  dialogs_.Message(MsgIcon::Warning, text);
  return false;
}

bool DocumentOpener::OpenHtmlAtAnchor(const std::string& file, const std::string& anchor) {
  const std::vector<std::string> program = desktop_.AssociatedProgram(file);
  if (program.empty()) return false;
  return desktop_.Start(BrowserCommandFor(program, TargetAsUrl(file) + "#" + anchor));
}

bool DocumentOpener::OpenHelpFile(const std::optional<std::string>& anchor) {
  if (desktop_.FileExists(HelpFile)) {
    if (anchor) return OpenHtmlAtAnchor(HelpFile, *anchor);
    desktop_.ShellOpen(TargetAsUrl(HelpFile));
    return true;  // the desktop's answer does not count here
  }
  dialogs_.Error("HTML-" + Vocabulary("CmtHelp") + " " + Vocabulary("CmtNotFound") + "\r" + Vocabulary("CmtFile") +
                 ": \"" + HelpFile + "\"");
  return false;
}

}  // namespace corv
