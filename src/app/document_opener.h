#pragma once
// Opening web pages, local result pages and the help in the web browser, with the
// fall-backs and texts the program has always shown: the desktop's "open", the
// registered browser (asking to retry while none is registered), the start command,
// and at last an error box.
//
// Window thread only.
#include <optional>
#include <string>

#include "app/desktop.h"
#include "common/dialogs.h"

namespace corv {

class DocumentOpener {
 public:
  // The questions and error boxes of the fall-backs go to dialogs.
  DocumentOpener(Desktop& desktop, Dialogs& dialogs);

  // A web address or a local file, optionally with "#" and an anchor.
  bool OpenInBrowser(const std::string& target);
  // The start command for target, cut at its first "#".
  bool RunStartCommand(const std::string& target);
  // A local page at an anchor, in the program associated with the file.
  bool OpenHtmlAtAnchor(const std::string& file, const std::string& anchor);
  // HelpFile, at anchor when one is given.
  bool OpenHelpFile(const std::optional<std::string>& anchor);

  // The help file the network configuration window opens (empty otherwise).
  std::string HelpFile;

 private:
  Desktop& desktop_;
  Dialogs& dialogs_;
};

// The program's Browser: every "open in the browser" of the program goes through
// OpenInBrowser.
class BrowserChain final : public Browser {
 public:
  explicit BrowserChain(DocumentOpener& opener) : opener_(opener) {}
  bool Open(const std::string& target) override { return opener_.OpenInBrowser(target); }

 private:
  DocumentOpener& opener_;
};

}  // namespace corv
