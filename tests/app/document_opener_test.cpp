/*
 * Tests a document opener that tries, in turn, the desktop's own open, a registered browser
 * (asking Retry or Cancel while none is found), a start command, and a final error box. It runs
 * against a fake desktop that records every request and returns answers the test sets. Further
 * tests check the start command's message texts, help files with anchors, and the Linux helpers
 * that read desktop entries and launch programs from an argument vector.
 */
#include "app/document_opener.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/linux_desktop.h"
#include "common/vocabulary.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// A desktop whose answers the test sets, recording what was asked.
class FakeDesktop final : public Desktop {
 public:
  bool ShellOpen(const std::string& target) override {
    calls.push_back("open " + target);
    return shellOpens;
  }
  // Queued answers are handed out in order, but the last one stays. With {{}, {"firefox", ...}}
  // the first ask gets nothing and every later ask gets firefox; an empty queue means no browser.
  std::vector<std::string> RegisteredBrowser() override {
    calls.push_back("browser?");
    if (browsers.empty()) return {};
    auto b = browsers.front();
    if (browsers.size() > 1) browsers.pop_front();
    return b;
  }
  bool Start(const std::vector<std::string>& argv) override {
    std::string line = "start";
    for (const auto& a : argv) line += " " + a;
    calls.push_back(line);
    return starts;
  }
  int StartCommand(const std::string& target) override {
    calls.push_back("command " + target);
    return startResult;
  }
  std::vector<std::string> AssociatedProgram(const std::string& file) override {
    calls.push_back("associated " + file);
    return associated;
  }
  // True only for the one path in existing, and it is not recorded, so call lists never show file
  // checks.
  bool FileExists(const std::string& path) override { return path == existing; }

  bool shellOpens = false;
  std::deque<std::vector<std::string>> browsers;
  bool starts = false;
  int startResult = StartSucceeded;
  std::vector<std::string> associated;
  std::string existing;
  std::vector<std::string> calls;
};

class DocumentOpenerTest : public ServicesTest {
 protected:
  FakeDesktop desktop;
  // Members are built in declaration order, so desktop exists before opener takes a reference to
  // it.
  DocumentOpener opener{desktop, dialogs_};
};

TEST_F(DocumentOpenerTest, FallBackChainInItsOrder) {
  // 1. The desktop's own "open" succeeds: nothing else is tried.
  desktop.shellOpens = true;
  EXPECT_TRUE(opener.OpenInBrowser("/p/HELP/Corv-E.htm#Sender"));
  EXPECT_EQ(desktop.calls, std::vector<std::string>{"open file:///p/HELP/Corv-E.htm#Sender"});

  // 2./3. No browser registered at first: Retry, then one is found and started.
  desktop.calls.clear();
  desktop.shellOpens = false;
  desktop.browsers = {{}, {"firefox", "--new-window", "%u"}};
  desktop.starts = true;
  dialogs_.Answers = {MsgResult::Retry};
  EXPECT_TRUE(opener.OpenInBrowser("www.example.org"));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "No HTML-Browser found on this system...");
  EXPECT_EQ(dialogs_.Messages[0].Caption, "Fehler");
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::RetryCancel);
  EXPECT_EQ(desktop.calls.back(), "start firefox --new-window http://www.example.org");

  // Cancel ends the operation with false, nothing started.
  desktop.calls.clear();
  // The single empty answer stays, so after Cancel the last call is the browser query and nothing
  // is started.
  desktop.browsers = {{}};
  dialogs_.Answers = {MsgResult::Cancel};
  EXPECT_FALSE(opener.OpenInBrowser("page.htm"));
  EXPECT_EQ(desktop.calls.back(), "browser?");

  // 4./5. The browser does not start, the start command fails: the last box.
  desktop.calls.clear();
  dialogs_.Messages.clear();
  desktop.browsers = {{"x-www-browser"}};
  desktop.starts = false;
  desktop.startResult = StartFileNotFound;
  EXPECT_FALSE(opener.OpenInBrowser("/p/page.htm#Top"));
  EXPECT_EQ(desktop.calls,
            (std::vector<std::string>{"open file:///p/page.htm#Top", "browser?",
                                      "start x-www-browser file:///p/page.htm#Top", "command /p/page.htm"}));
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_EQ(dialogs_.Messages[1].Text, "Can´´t start HTML-Browser...");
  EXPECT_EQ(dialogs_.Messages[1].Icon, MsgIcon::Error);
  EXPECT_EQ(dialogs_.Messages[1].Caption, "Fehler");
}

TEST_F(DocumentOpenerTest, StartCommandTexts) {
  // Each start result, whether it counts as success, and the exact warning text shown.
  struct Case {
    int result;
    bool ok;
    std::string text;
  } cases[] = {
      {StartSucceeded, true, ""},
      {StartOutOfMemory, false, "Call external program \"start page.htm\" :  Fehler: Not enough memory."},
      // The built-in "nicht gefunden." already ends with a full stop; one more is added.
      {StartFileNotFound, false, "Call external program \"start page.htm\" :  Fehler: Datei nicht gefunden.."},
      {StartPathNotFound, false, "Call external program \"start page.htm\" :  Fehler: Pfad nicht gefunden.."},
      {StartBadFormat, false,
       "Call external program \"start page.htm\" :  Fehler: EXE-Datei weist ein inkorrektes Format auf.."},
  };
  for (const auto& c : cases) {
    dialogs_.Messages.clear();
    desktop.calls.clear();
    desktop.startResult = c.result;
    // The anchor is cut before the command runs, so every case expects "command page.htm".
    EXPECT_EQ(opener.RunStartCommand("page.htm#Top"), c.ok);
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"command page.htm"});  // cut at "#"
    if (c.ok) {
      EXPECT_TRUE(dialogs_.Messages.empty());
    } else {
      ASSERT_EQ(dialogs_.Messages.size(), 1u);
      EXPECT_EQ(dialogs_.Messages[0].Text, c.text);
      EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
    }
  }
}

TEST_F(DocumentOpenerTest, HelpFileAndAnchors) {
  opener.HelpFile = "/p/HELP/netcfg.htm";
  // desktop.existing is still empty, so the help file counts as missing and only the box is shown.
  EXPECT_FALSE(opener.OpenHelpFile("Adapter"));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "HTML-Hilfe nicht gefunden.\rDatei: \"/p/HELP/netcfg.htm\"");

  desktop.existing = opener.HelpFile;
  desktop.associated = {"browser", "%U"};
  desktop.starts = true;
  // With an anchor, the file's associated program is started with the URL in place of "%U".
  EXPECT_TRUE(opener.OpenHelpFile("Adapter"));
  EXPECT_EQ(desktop.calls.back(), "start browser file:///p/HELP/netcfg.htm#Adapter");
  // Without an anchor the desktop's answer does not count.
  desktop.shellOpens = false;
  // Without an anchor the desktop's open is used, and true comes back even though the fake returns
  // false.
  EXPECT_TRUE(opener.OpenHelpFile(std::nullopt));
  EXPECT_EQ(desktop.calls.back(), "open file:///p/HELP/netcfg.htm");
  // No associated program: false, no start.
  desktop.associated.clear();
  desktop.calls.clear();
  // With no associated program, the association is the only thing asked.
  EXPECT_FALSE(opener.OpenHtmlAtAnchor("/p/x.htm", "A"));
  EXPECT_EQ(desktop.calls, std::vector<std::string>{"associated /p/x.htm"});
}

TEST(LinuxDesktop, DesktopEntryCommandsAndRealLaunches) {
  // Only Exec in the [Desktop Entry] section counts; action sections are skipped, and quoted words
  // with backslash escapes stay one argument.
  EXPECT_EQ(DesktopEntryCommand("[Desktop Entry]\nName=Web\nExec=/usr/bin/chromium %U\n"),
            (std::vector<std::string>{"/usr/bin/chromium", "%U"}));
  EXPECT_EQ(DesktopEntryCommand("[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=\"/opt/my browser\" "
                                "--flag \"a \\\"b\\\"\" %u\n"),
            (std::vector<std::string>{"/opt/my browser", "--flag", "a \"b\"", "%u"}));
  EXPECT_TRUE(DesktopEntryCommand("[Desktop Entry]\nName=No command\n").empty());
  // "%i" is dropped and "%u" becomes the target; a command without a field code gets the target
  // added at the end.
  EXPECT_EQ(BrowserCommandFor({"b", "%i", "%u"}, "t"), (std::vector<std::string>{"b", "t"}));
  EXPECT_EQ(BrowserCommandFor({"b"}, "t"), (std::vector<std::string>{"b", "t"}));

  // Programs run with an argument vector: a target full of shell syntax stays one argument.
  std::string out;
  // No shell is involved, so the text is printed exactly as given; the result is the exit status,
  // or the negated errno when the program cannot be run.
  EXPECT_EQ(RunAndWait({"printf", "%s", "a; echo b $(id) `x`"}, 5000, &out), 0);
  EXPECT_EQ(out, "a; echo b $(id) `x`");
  EXPECT_EQ(RunAndWait({"false"}, 5000), 1);
  EXPECT_EQ(RunAndWait({"/nonexistent/program"}, 5000), -ENOENT);

  LinuxDesktop desktop;
  // A missing folder and a missing file in an existing folder give different results.
  EXPECT_EQ(desktop.StartCommand("/nonexistent-folder-xyz/page.htm"), StartPathNotFound);
  EXPECT_EQ(desktop.StartCommand("/tmp/no-such-page-xyz.htm"), StartFileNotFound);
}

}  // namespace
}  // namespace corv::testing
