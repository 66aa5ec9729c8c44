/*
 * Tests the web server window against FakeHttpServer and a fixed host. Each test builds the window
 * on a temporary program folder that holds a MIRRIX download folder, and shows it so the fake
 * server's posted start arrives when time_ runs its posted work. The test then fires requests,
 * connections and form data as the server would, and checks the window's controls, display lines,
 * log file, CgiFrm1.txt records and answers. The window is built at most once until Fresh stops
 * the server, delivers the stop and destroys it. Dialog answers are queued in dialogs_ before the
 * step that asks.
 */
#include "webserver/form_web_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "results/html_pages.h"
#include "support/services_fixture.h"
#include "webserver/fake_http_server.h"

namespace corv::testing {
namespace {

// Host with fixed station facts; every list of addresses the window hands to the sender is kept in
// Handed, one entry per call.
class FakeWebServerHost final : public TWebServerHost {
 public:
  void AddSenderIpDestinations(const std::vector<std::string>& addresses) override { Handed.push_back(addresses); }
  std::string ComputerName() const override { return "LAB-PC"; }
  std::string UserName() const override { return "ann"; }
  std::string DomainOrWorkgroup() const override { return "WORKGROUP"; }
  // Built from AdapterList on each call, so a test can set adapters before the window asks.
  TIPInfo Adapters() const override { return TIPInfo(AdapterList); }
  std::string LocalAddressList() const override { return "10.0.0.1 192.168.7.2"; }
  std::string SocketLibraryText() const override { return "Linux 6.1   libmicrohttpd 0.9.75   Running"; }

  std::vector<std::vector<std::string>> Handed;
  std::vector<TAdapter> AdapterList;
};

// First display line once the server reports it has started.
constexpr const char* kAnnouncement = "Server is waiting for connections";

class WebServerTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    programDir_ = dir_.string() + "/";
    std::filesystem::create_directory(programDir_ + "MIRRIX");
    // The three download files the window looks for before it starts the server; only their names
    // matter, so each holds one byte.
    for (const char* name : {"Mirrix.Exe", "index.htm", "pc-echo.bmp"}) WriteFile(programDir_ + "MIRRIX/" + name, "x");
  }

  // The window is built on first use only; a logPath given to a later call is ignored, which is
  // why tests that need another log file call Fresh first.
  TFormWebServer& Form(std::string logPath = {}) {
    if (!form_) {
      form_ = std::make_unique<TFormWebServer>(services_, host_, server_, programDir_,
                                               logPath.empty() ? programDir_ + "corv.log" : logPath);
    }
    return *form_;
  }
  // Shows the window the first time and lets the server's start arrive.
  TFormWebServer& Shown(std::string logPath = {}) {
    TFormWebServer& form = Form(std::move(logPath));
    form.Show();
    // The fake posts ServerStarted instead of calling it; without this run the window would still
    // show its stopped state.
    time_.RunPosted();
    return form;
  }
  // A new window on a stopped server, as at program start.
  void Fresh() {
    // Stopping before the reset lets the posted ServerStopped reach the window while it still
    // exists. On a server that is already stopped, Stop posts nothing.
    server_.Stop();
    time_.RunPosted();
    form_.reset();
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : dialogs_.Messages) texts.push_back(m.Text);
    return texts;
  }

  std::string programDir_;
  FakeWebServerHost host_;
  // Declared before form_, so form_ is destroyed first and never outlives the server or host it
  // was given.
  FakeHttpServer server_{time_};
  std::unique_ptr<TFormWebServer> form_;
};

TEST_F(WebServerTest, NewWindowWaitsWithStopAndAddClientsDisabledAndKeepsItsPortUnderItsSection) {
  TFormWebServer& form = Form();
  EXPECT_EQ(form.Caption(), "Webserver Mirrix:");
  EXPECT_TRUE(form.StartButton.Enabled());
  EXPECT_FALSE(form.StopButton.Enabled());
  EXPECT_FALSE(form.BtnAddClients.Enabled());
  // Port range is 1 to 65535: 0 is raised to 1 and 70000 is lowered to 65535, as the next lines
  // check.
  EXPECT_EQ(form.SpinEditPort.Value(), 80);
  form.SpinEditPort.SetValue(0);
  EXPECT_EQ(form.SpinEditPort.Value(), 1);
  form.SpinEditPort.SetValue(70000);
  EXPECT_EQ(form.SpinEditPort.Value(), 65535);
  EXPECT_EQ(form.SpinEditPort.StorageSection(), "Webserver for MIRRIX.EXE");
  EXPECT_EQ(form.SpinEditPort.StorageKey(), "Port");
  EXPECT_TRUE(server_.Starts.empty()) << "the server starts when the window is first shown";

  form.ShowLogControls(false);
  // Hiding the log controls leaves the client list visible.
  for (const Control* c : std::vector<const Control*>{&form.CheckBoxWriteLogFile, &form.BtnClearLog, &form.DisplayMemo})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_TRUE(form.ListBoxClientsAccessedMirrixExe.Visible());
  form.ShowLogControls(true);
  EXPECT_TRUE(form.DisplayMemo.Visible());
}

TEST_F(WebServerTest, FirstShowingStartsTheServerOnTheDownloadFolderOnceAndStopReversesTheButtons) {
  TFormWebServer& form = Shown();
  ASSERT_EQ(server_.Starts.size(), 1u);
  const THttpServerConfig& config = server_.Starts[0];
  EXPECT_EQ(config.ListenAddress, "0.0.0.0");
  EXPECT_EQ(config.Port, 80);
  EXPECT_EQ(config.DocumentDir, programDir_ + "MIRRIX/");
  EXPECT_EQ(form.DownloadDir(), programDir_ + "MIRRIX/");
  EXPECT_EQ(config.DefaultDocument, "index.htm");
  // Only the form path is given to the server for POSTs; the fake accepts a POST by comparing
  // against this list.
  EXPECT_EQ(config.PostPaths, std::vector<std::string>{"/cgi-bin/cgifrm1.exe"});
  EXPECT_FALSE(form.StartButton.Enabled());
  EXPECT_FALSE(form.SpinEditPort.Enabled());
  EXPECT_TRUE(form.StopButton.Enabled());
  EXPECT_EQ(form.DisplayMemo.Lines(), std::vector<std::string>{kAnnouncement});
  // Built from the host's ComputerName and LocalAddressList.
  EXPECT_EQ(form.LblInfo.Caption(), "Computername: LAB-PC\nIP: 10.0.0.1 192.168.7.2");
  EXPECT_TRUE(dialogs_.Messages.empty());

  form.Hide();
  form.Show();
  time_.RunPosted();
  EXPECT_EQ(server_.Starts.size(), 1u) << "showing again does not start again";
  EXPECT_TRUE(server_.Listening()) << "the server runs on while the window is hidden";

  // The stop is posted, so the buttons swap back only after RunPosted delivers ServerStopped.
  form.StopButton.Click();
  time_.RunPosted();
  EXPECT_FALSE(server_.Listening());
  EXPECT_TRUE(form.StartButton.Enabled());
  EXPECT_TRUE(form.SpinEditPort.Enabled());
  EXPECT_FALSE(form.StopButton.Enabled());
  EXPECT_EQ(form.DisplayMemo.Lines().back(), "Server stopped");
}

TEST_F(WebServerTest, AMissingDownloadFileIsNamedAndTheServerStaysDown) {
  struct Case {
    std::vector<std::string> missing;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"Mirrix.Exe"}, "Mirrix.Exe"},
      {{"index.htm"}, "index.htm"},
      {{"pc-echo.bmp"}, "pc-echo.bmp"},
      {{"pc-echo.bmp", "index.htm"}, "index.htm"},  // the first missing one in the order checked
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.missing) std::filesystem::remove(programDir_ + "MIRRIX/" + name);
    // A new window each round, because the check runs on the first show; the fake never starts, so
    // Starts stays empty across rounds.
    form_.reset();
    dialogs_.Messages.clear();
    TFormWebServer& form = Shown();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Missing file: \"" + programDir_ + "MIRRIX/" + c.named +
                                                       "\" !\nPlease reinstall application."})
        << c.named;
    EXPECT_EQ(dialogs_.Messages.at(0).Icon, MsgIcon::Error);
    EXPECT_TRUE(server_.Starts.empty()) << c.named;
    EXPECT_TRUE(form.StartButton.Enabled());
    // Restored, so the next case has only its own files missing.
    for (const std::string& name : c.missing) WriteFile(programDir_ + "MIRRIX/" + name, "x");
  }
}

TEST_F(WebServerTest, DownloadFilesAreFoundWithoutRegardToCaseButNotAsFolders) {
  std::filesystem::rename(programDir_ + "MIRRIX/Mirrix.Exe", programDir_ + "MIRRIX/mirrix.exe");
  Shown();
  EXPECT_EQ(server_.Starts.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages.empty());

  Fresh();
  // Cleared because the first window did start once.
  server_.Starts.clear();
  std::filesystem::remove(programDir_ + "MIRRIX/index.htm");
  // A folder under the other-case name does not count as the file, and the message names the
  // expected spelling.
  std::filesystem::create_directory(programDir_ + "MIRRIX/INDEX.HTM");
  Shown();
  EXPECT_TRUE(server_.Starts.empty());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_NE(dialogs_.Messages[0].Text.find("MIRRIX/index.htm\" !"), std::string::npos);
}

TEST_F(WebServerTest, ABusyPortIsReportedAndTheNextStartTriesTheNextPort) {
  // Traced: the show tries 80 and fails, and the spin moves to 81; the click tries 81 and fails,
  // and the spin moves to 82; the third start succeeds.
  server_.FailStarts = 2;
  TFormWebServer& form = Shown();
  form.StartButton.Click();
  ASSERT_EQ(server_.Starts.size(), 2u);
  EXPECT_EQ(server_.Starts[0].Port, 80);
  // Each failure moves the spin one up, so the next click tries a new port.
  EXPECT_EQ(server_.Starts[1].Port, 81);
  EXPECT_EQ(form.SpinEditPort.Value(), 82);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "Cannot start Webserver on port 80\n Please check the new selected port and start the server again.",
                "Cannot start Webserver on port 81\n Please check the new selected port and start the server again."}));
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
  EXPECT_FALSE(server_.Listening());

  form.StartButton.Click();
  time_.RunPosted();
  EXPECT_EQ(server_.Starts.back().Port, 82);
  EXPECT_TRUE(server_.Listening());
  EXPECT_EQ(form.SpinEditPort.Value(), 82) << "a port that worked is kept";
  EXPECT_EQ(form.DisplayMemo.Lines().back(), kAnnouncement);
}

TEST_F(WebServerTest, OnlyAGetOfTheExecutableAsWrittenRegistersTheStation) {
  struct Case {
    std::string path;
    bool registers;
  };
  const std::vector<Case> cases = {
      {"/mirrix.exe", true},
      {"/mirrix.exe?x=1", true},  // the same file is served: the station has it
      {"/mirrix%2Eexe", true},    // decoded once, as the server decodes it
      {"/MIRRIX.EXE", false},
      {"/Mirrix.Exe", false},
      {"/mirrix.exe/", false},
      {"/mirrix%252Eexe", false},
      {"/mirrix.ex%", false},
      {"/index.htm", false},
      {"/", false},
      {"mirrix.exe", false},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty client list on a new window.
    Fresh();
    TFormWebServer& form = Shown();
    server_.Get(c.path, "10.0.0.5");
    EXPECT_EQ(form.ListBoxClientsAccessedMirrixExe.Lines(),
              c.registers ? std::vector<std::string>{"10.0.0.5"} : std::vector<std::string>{})
        << c.path;
    EXPECT_EQ(form.NewClients(), c.registers) << c.path;
    EXPECT_EQ(form.BtnAddClients.Enabled(), c.registers) << c.path;
  }
  // After the loop, form_ is the last case's window, whose list is empty.
  server_.Head("/mirrix.exe", "10.0.0.6");
  EXPECT_TRUE(form_->ListBoxClientsAccessedMirrixExe.Lines().empty()) << "HEAD fetches nothing";
}

TEST_F(WebServerTest, TheClientListIsInAddressOrderWithoutDuplicatesAndIpv4Only) {
  TFormWebServer& form = Shown();
  for (const char* peer : {"10.0.0.9", "10.0.0.10", "192.168.1.2", "10.0.0.9", "2.0.0.1", "fe80::1", "10.0.0.10"})
    server_.Get("/mirrix.exe", peer);
  EXPECT_EQ(form.ListBoxClientsAccessedMirrixExe.Lines(),
            (std::vector<std::string>{"2.0.0.1", "10.0.0.9", "10.0.0.10", "192.168.1.2"}));
  // Every GET is counted, including duplicates and the IPv6 one that the list drops.
  EXPECT_EQ(form.RequestCount(), 7u);
}

TEST_F(WebServerTest, RequestsAreCountedAndLoggedInTheirShapes) {
  TFormWebServer& form = Shown();
  // 3723000 ms is 1 h 2 min 3 s on a clock that starts at 10:00:00.
  time_.Advance(3723000);  // 11:02:03
  server_.Get("/index.htm", "10.0.0.5");
  server_.Head("/pc-echo.bmp");
  const uint64_t id = server_.Connect("10.0.0.7");
  // Not among the start's PostPaths, so the fake reports it as not accepted.
  server_.Post(id, "/cgi-bin/other.exe", 3);
  // Only GET lines carry the time and peer prefix; HEAD and POST get just their number and method.
  EXPECT_EQ(form.DisplayMemo.Lines(), (std::vector<std::string>{kAnnouncement, "[11:02:03 10.0.0.5] 1: GET /index.htm",
                                                                "2: HEAD /pc-echo.bmp", "3: POST /cgi-bin/other.exe"}));
  EXPECT_EQ(form.RequestCount(), 3u);

  // A POST elsewhere keeps nothing: the server answers it "not found", and data on that
  // connection is no form.
  server_.Data(id, "a=b");
  EXPECT_EQ(form.DisplayMemo.Lines().size(), 4u);
  EXPECT_TRUE(server_.Answers.empty());
  EXPECT_FALSE(std::filesystem::exists(programDir_ + "CgiFrm1.txt"));
}

TEST_F(WebServerTest, TheDisplayKeepsTheLast201LinesOf250Requests) {
  TFormWebServer& form = Shown();
  std::vector<std::string> seen;
  form.OnWebLog = [&](const std::string& line) { seen.push_back(line); };
  // 250 HEAD lines after the announcement make 251 lines; keeping 201 drops the announcement and
  // requests 1 to 49, so the first kept line is 50.
  for (int i = 1; i <= 250; ++i) server_.Head("/p" + std::to_string(i));
  const std::vector<std::string>& lines = form.DisplayMemo.Lines();
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines.front(), "50: HEAD /p50");
  EXPECT_EQ(lines.back(), "250: HEAD /p250");
  EXPECT_EQ(seen.size(), 250u) << "every line goes to the listener too";
  form.BtnClearLog.Click();
  EXPECT_TRUE(form.DisplayMemo.Lines().empty());
}

TEST_F(WebServerTest, ControlCharactersOfAPathOrOfPostedDataNeverReachTheLogRaw) {
  const std::string logPath = programDir_ + "corv.log";
  TFormWebServer& form = Shown(logPath);
  form.CheckBoxWriteLogFile.SetChecked(true);
  // Carries CR LF and a fake prefix that could start a second log line, an escape sequence, DEL,
  // NUL and a literal backslash text.
  const std::string forged = std::string("/a\r\n[10:00:00 6.6.6.6] 99: GET /mirrix.exe\x1b[2J\x7f") + '\0' + "\\x0D";
  // The backslash itself becomes \x5C, so an escape already in the path cannot pass for one the
  // escaping produced.
  const std::string escaped = "/a\\x0D\\x0A[10:00:00 6.6.6.6] 99: GET /mirrix.exe\\x1B[2J\\x7F\\x00\\x5Cx0D";
  server_.Get(forged, "10.0.0.5");
  server_.Head(forged);
  const uint64_t id = server_.Connect("10.0.0.7");
  server_.Post(id, forged, 3);
  // Content length 10, but only 9 bytes follow, so the form never completes and no answer or
  // record is made.
  server_.Post(id, "/cgi-bin/cgifrm1.exe", 10);
  server_.Data(id, "A=1\nB=\xE2\x80\xA8\xff");
  form.CheckBoxWriteLogFile.SetChecked(false);

  const std::vector<std::string>& lines = form.DisplayMemo.Lines();
  // Announcement, GET, HEAD, the refused POST, the form POST and its Data line.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "[10:00:00 10.0.0.5] 1: GET " + escaped);
  EXPECT_EQ(lines[2], "2: HEAD " + escaped);
  EXPECT_EQ(lines[3], "3: POST " + escaped);
  // The U+2028 line separator and the lone 0xFF byte are escaped byte by byte.
  EXPECT_EQ(lines[5], "Data: 'A=1\\x0AB=\\xE2\\x80\\xA8\\xFF'");
  EXPECT_TRUE(form.ListBoxClientsAccessedMirrixExe.Lines().empty());
  // The file has one line per entry: opened, the three requests, the post, the data,
  // closed.
  const std::string file = ReadFile(logPath);
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Unsigned, so bytes of 0x80 and above are not taken for control characters.
    const auto c = static_cast<unsigned char>(file[i]);
    if (c == '\n') {
      ++breaks;
      // Each file line ends in CR LF; a bare LF would count as a forged break.
      EXPECT_EQ(file[i - 1], '\r');
    } else if (c != '\r') {
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c) << " at " << i;
    }
  }
  EXPECT_EQ(breaks, 7u) << file;
}

TEST_F(WebServerTest, LogSafeTextEscapesWhatCouldStartOrDisguiseALine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.htm", "/index.htm"},
      {"/caf\xC3\xA9 \xE2\x82\xAC", "/caf\xC3\xA9 \xE2\x82\xAC"},  // text stays text
      {"a\tb", "a\\x09b"},
      {"a\\b", "a\\x5Cb"},
      {"\xC2\x85", "\\xC2\\x85"},                         // NEL
      {"\xE2\x80\xA9", "\\xE2\\x80\\xA9"},                // paragraph separator
      {"\xE2\x80\xAEgpj.exe", "\\xE2\\x80\\xAEgpj.exe"},  // right-to-left override
      {"\xC3(", "\\xC3("},                                // broken UTF-8
  };
  // Called as a free function, independent of any window.
  for (const auto& [in, out] : cases) EXPECT_EQ(LogSafeText(in), out) << in;
}

TEST_F(WebServerTest, APostedFormIsRecordedAndAnsweredWithItsNamesAsText) {
  struct Case {
    std::string body;
    std::string firstName, lastName;
  };
  const std::vector<Case> cases = {
      {"FirstName=Ann&LastName=Lee", "Ann", "Lee"},
      {"LastName=van+der+Berg&FirstName=J%C3%B6rg&Submit=Send", "J\xC3\xB6rg", "van der Berg"},
      {"firstname=ann", "ann", ""},                      // names without regard to case; a missing field is empty
      {"FirstName=%2541&LastName=100%", "%41", "100%"},  // decoded once; a lone '%' stays
      {"FirstName=%3Cscript%3Ealert(1)%3C%2Fscript%3E&LastName=O%27Neil%0D%0A20261215+000000+X.Y%4010.0.0.1",
       "<script>alert(1)</script>", "O'Neil20261215 000000 X.Y@10.0.0.1"},
  };
  for (const Case& c : cases) {
    Fresh();
    server_.Answers.clear();
    std::filesystem::remove(programDir_ + "CgiFrm1.txt");
    TFormWebServer& form = Shown();
    const uint64_t id = server_.Connect("10.0.0.5");
    // Accepted although the letter case differs, because the fake compares paths without regard to
    // case.
    server_.Post(id, "/CGI-BIN/CgiFrm1.EXE", c.body.size());
    // Sent in two halves, so the answer must wait until the announced length has arrived.
    const std::size_t half = c.body.size() / 2;
    server_.Data(id, c.body.substr(0, half));
    EXPECT_TRUE(server_.Answers.empty()) << "not complete yet: " << c.body;
    server_.Data(id, c.body.substr(half));

    EXPECT_EQ(ReadFile(programDir_ + "CgiFrm1.txt"),
              "20261215 100000 " + c.firstName + "." + c.lastName + "@10.0.0.5\r\n")
        << c.body;
    ASSERT_EQ(server_.Answers.size(), 1u) << c.body;
    const auto& answer = server_.Answers[0];
    EXPECT_EQ(answer.ConnectionId, id);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.ContentType, "text/html");
    EXPECT_EQ(
        answer.Body,
        "<HTML><HEAD><TITLE>ICS WebServer Demo</TITLE></HEAD>\r\n<BODY><H2>Your data has been recorded:</H2>\r\n<P>" +
            HtmlText(c.firstName) + "." + HtmlText(c.lastName) + "@10.0.0.5</P></BODY></HTML>")
        << c.body;
    EXPECT_EQ(answer.Body.find("<script"), std::string::npos);
    const std::vector<std::string>& lines = form.DisplayMemo.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "1: POST /CGI-BIN/CgiFrm1.EXE");
    EXPECT_EQ(lines[2], "Data: '" + LogSafeText(c.body.substr(0, half)) + "'");
    // The second Data line shows the whole body, not just the second half.
    EXPECT_EQ(lines[3], "Data: '" + LogSafeText(c.body) + "'") << "each chunk shows the bytes so far";
  }
  EXPECT_NE(server_.Answers[0].Body.find("&lt;script&gt;alert(1)&lt;/script&gt;.O&#39;Neil20261215"),
            std::string::npos);
}

TEST_F(WebServerTest, FormsAreAppendedAndAnsweredEvenWhenTheirFileCannotBeWritten) {
  TFormWebServer& form = Shown();
  const uint64_t a = server_.Connect("10.0.0.5");
  const uint64_t b = server_.Connect("10.0.0.6");
  // Two forms at once, each on its own connection.
  server_.Post(a, "/cgi-bin/cgifrm1.exe", 23);
  server_.Post(b, "/cgi-bin/cgifrm1.exe", 23);
  server_.Data(a, "FirstName=A&");
  server_.Data(b, "FirstName=B&LastName=Bb");
  server_.Data(a, "LastName=Aa");
  // B completes first, so its record and answer come before A's.
  EXPECT_EQ(ReadFile(programDir_ + "CgiFrm1.txt"),
            "20261215 100000 B.Bb@10.0.0.6\r\n20261215 100000 A.Aa@10.0.0.5\r\n");
  ASSERT_EQ(server_.Answers.size(), 2u);
  EXPECT_EQ(server_.Answers[0].ConnectionId, b);
  EXPECT_EQ(server_.Answers[1].ConnectionId, a);

  std::filesystem::remove(programDir_ + "CgiFrm1.txt");
  // A folder in the file's place makes the write fail.
  std::filesystem::create_directory(programDir_ + "CgiFrm1.txt");
  server_.Post(a, "/cgi-bin/cgifrm1.exe", 11);
  server_.Data(a, "FirstName=C");
  EXPECT_EQ(form.DisplayMemo.Lines().back(), "*** Unable to write CgiFrm1.txt: EISDIR Is a directory ***");
  ASSERT_EQ(server_.Answers.size(), 3u);
  // The failed write is reported in the display, yet the client still gets its answer.
  EXPECT_NE(server_.Answers[2].Body.find("<P>C.@10.0.0.5</P>"), std::string::npos);
}

TEST_F(WebServerTest, AnEmptyFormIsAnsweredAtOnceAndAnOversizedOneKeepsNoBuffer) {
  Shown();
  const uint64_t id = server_.Connect("10.0.0.5");
  // A length of zero is complete at the POST itself, so both the record and the answer happen
  // without any Data call.
  server_.Post(id, "/cgi-bin/cgifrm1.exe", 0);
  ASSERT_EQ(server_.Answers.size(), 1u);
  EXPECT_EQ(ReadFile(programDir_ + "CgiFrm1.txt"), "20261215 100000 .@10.0.0.5\r\n");

  // Bytes beyond the announced length are no part of the form.
  server_.Post(id, "/cgi-bin/cgifrm1.exe", 11);
  // 13 bytes sent against a length of 11: only "FirstName=Z" is read.
  server_.Data(id, "FirstName=Zoe");
  ASSERT_EQ(server_.Answers.size(), 2u);
  EXPECT_NE(server_.Answers[1].Body.find("<P>Z.@10.0.0.5</P>"), std::string::npos);

  // Announced far beyond what the server accepts: it answers 413 itself, and the window
  // neither reserves that much nor takes data for it.
  server_.Post(id, "/cgi-bin/cgifrm1.exe", uint64_t{1} << 40);
  server_.Data(id, "FirstName=X&LastName=Y");
  EXPECT_EQ(server_.Answers.size(), 2u);
}

TEST_F(WebServerTest, ADisconnectFreesTheFormAndTheCaptionCountsTheClients) {
  TFormWebServer& form = Shown();
  const uint64_t a = server_.Connect("10.0.0.5");
  // One client gives "(1 Clients)"; the caption is built from the count the server reports.
  EXPECT_EQ(form.Caption(), "Webserver: (1 Clients)");
  const uint64_t b = server_.Connect("10.0.0.6");
  EXPECT_EQ(form.Caption(), "Webserver: (2 Clients)");
  server_.Post(a, "/cgi-bin/cgifrm1.exe", 30);
  server_.Data(a, "FirstName=Half");
  const THttpConnectionInfo gone{a, "10.0.0.5"};
  // The fake reports a count of 2 with this disconnect, so the caption's 1 shows that the window
  // subtracts the client that leaves.
  server_.Disconnect(a);
  EXPECT_EQ(form.Caption(), "Webserver: (1 Clients)");
  // Sent through Events directly, because the fake's Data looks the connection up and it is gone;
  // the half form was freed, so nothing is answered.
  server_.Events()->PostedData(gone, "&LastName=Late..............");
  EXPECT_TRUE(server_.Answers.empty());
  EXPECT_EQ(form.DisplayMemo.Lines().back(), "Data: 'FirstName=Half'");
  server_.Disconnect(b);
  EXPECT_EQ(form.Caption(), "Webserver: (0 Clients)");
}

TEST_F(WebServerTest, TheLogFileIsAppendedBetweenItsOpenedAndClosedLines) {
  const std::string logPath = programDir_ + "corv.log";
  // Existing content is kept: the log file is appended to.
  WriteFile(logPath, "earlier\r\n");
  TFormWebServer& form = Shown(logPath);
  form.CheckBoxWriteLogFile.SetChecked(true);
  EXPECT_TRUE(form.LogFileOpen());
  server_.Head("/index.htm");
  // 61 s later, so the closed line reads 10:01:01.
  time_.Advance(61000);
  form.CheckBoxWriteLogFile.SetChecked(false);
  EXPECT_FALSE(form.LogFileOpen());
  // After the box is unticked, requests reach the display only, not the file.
  server_.Head("/later.htm");
  EXPECT_EQ(ReadFile(logPath),
            "earlier\r\n[10:00:00 2026/12/15 Log file opened.]\r\n1: HEAD /index.htm\r\n"
            "[10:01:01 2026/12/15 Log file Closed.]\r\n");
}

TEST_F(WebServerTest, ALogFileThatCannotBeOpenedOrWrittenIsReportedInTheDisplay) {
  {
    TFormWebServer& form = Shown(programDir_ + "no-such-folder/corv.log");
    form.CheckBoxWriteLogFile.SetChecked(true);
    // Opening fails, so the box unticks itself and the display reports it, with no dialog.
    EXPECT_FALSE(form.CheckBoxWriteLogFile.Checked());
    EXPECT_FALSE(form.LogFileOpen());
    EXPECT_EQ(form.DisplayMemo.Lines(), (std::vector<std::string>{kAnnouncement, "*** Unable to open log file ***"}));
    EXPECT_TRUE(dialogs_.Messages.empty());
  }
  // Needed so the next Shown builds a window with the new log path.
  Fresh();
  {
    const std::string full = "*** ExceptionENOSPC: No space left on device writing to log file ***";
    TFormWebServer& form = Shown("/dev/full");
    form.CheckBoxWriteLogFile.SetChecked(true);
    EXPECT_EQ(form.DisplayMemo.Lines().back(), full) << "the opening line met the full disk";
    server_.Head("/index.htm");
    EXPECT_EQ(form.DisplayMemo.Lines().back(), full);
    // The error line follows each failed write, so the HEAD line sits just before the last line.
    EXPECT_EQ(form.DisplayMemo.Lines().end()[-2], "1: HEAD /index.htm") << "serving goes on";
  }
}

TEST_F(WebServerTest, ClosingTheWindowClosesTheLogAndOffersNewStationsToTheSender) {
  const std::string logPath = programDir_ + "corv.log";
  TFormWebServer& form = Shown(logPath);
  form.CheckBoxWriteLogFile.SetChecked(true);
  server_.Get("/mirrix.exe", "10.0.0.7");
  server_.Get("/mirrix.exe", "10.0.0.5");

  dialogs_.Answers.push_back(MsgResult::No);
  // With new stations and no handover, hiding asks the question; the No answered here hands
  // nothing over and leaves NewClients set.
  form.Hide();
  EXPECT_FALSE(form.LogFileOpen());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Add new clients to list of udp echo agents ?");
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Confirmation);
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
  EXPECT_TRUE(host_.Handed.empty());
  EXPECT_TRUE(form.NewClients());
  form.FormClose();  // the program's shut-down after the window was closed
  // FormClose right after Hide does not ask a second time.
  EXPECT_EQ(dialogs_.Messages.size(), 1u) << "asked once per showing";

  // Shown again: the list is there to add, but nothing is new; the log file is reopened
  // for the ticked box.
  form.Show();
  // Showing clears the new flag, but the list still holds stations, so the button stays enabled.
  EXPECT_FALSE(form.NewClients());
  EXPECT_TRUE(form.BtnAddClients.Enabled());
  // Reopened on show because the box is still ticked.
  EXPECT_TRUE(form.LogFileOpen());
  server_.Get("/mirrix.exe", "10.0.0.9");
  dialogs_.Answers.push_back(MsgResult::Yes);
  form.FormClose();
  form.Hide();
  EXPECT_EQ(dialogs_.Messages.size(), 2u);
  // One call with the whole list in address order, not just the station that was new.
  EXPECT_EQ(host_.Handed, (std::vector<std::vector<std::string>>{{"10.0.0.5", "10.0.0.7", "10.0.0.9"}}));
  EXPECT_FALSE(form.NewClients());

  // Nothing new: no question.
  form.Show();
  form.Hide();
  // Nothing new since the last handover, so hiding asks nothing.
  EXPECT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_FALSE(form.LogFileOpen());
  const std::string file = ReadFile(logPath);
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = file.find(what); at != std::string::npos; at = file.find(what, at + 1)) ++n;
    return n;
  };
  // One opened and one closed line for each of the three showings.
  EXPECT_EQ(count("Log file opened."), 3u) << file;
  EXPECT_EQ(count("Log file Closed."), 3u) << file;
  // Request numbers go on across showings: this is the third GET.
  EXPECT_NE(file.find("[10:00:00 10.0.0.9] 3: GET /mirrix.exe"), std::string::npos) << file;
}

TEST_F(WebServerTest, AddClientsHandsEveryListedStationOverInOneCall) {
  TFormWebServer& form = Shown();
  form.BtnAddClients.Click();
  // Disabled while the list is empty, so the click does nothing.
  EXPECT_TRUE(host_.Handed.empty()) << "disabled while the list is empty";
  for (const char* peer : {"10.0.0.5", "172.16.0.1"}) server_.Get("/mirrix.exe", peer);
  ASSERT_TRUE(form.NewClients());
  form.BtnAddClients.Click();
  EXPECT_EQ(host_.Handed, (std::vector<std::vector<std::string>>{{"10.0.0.5", "172.16.0.1"}}));
  EXPECT_FALSE(form.NewClients());
  form.Hide();
  EXPECT_TRUE(dialogs_.Messages.empty()) << "handed over already";
}

TEST_F(WebServerTest, TheInformationWindowListsTheStationItsAdaptersAndTheSocketLibrary) {
  TAdapter eth;
  eth.Description = "eth0";
  eth.AddressText = "02:00:00:00:00:01";
  eth.IpAddressList = {{"10.0.0.1", "255.255.255.0"}, {"10.0.1.1", "255.255.255.0"}};
  eth.GatewayList = {{"10.0.0.254", ""}};
  eth.DhcpEnabled = true;
  eth.DhcpServer = {"10.0.0.253", "255.255.255.255"};
  TAdapter wlan;
  wlan.Description = "wlan0";
  wlan.AddressText = "02:00:00:00:00:02";
  host_.AdapterList = {eth, wlan};
  // The information window needs neither the window shown nor the server started.
  TFormWebServer& form = Form();
  std::vector<std::string> shown;
  // Replaced so that the lines the modal would show are captured instead.
  form.ShowInfoModal = [&](const std::vector<std::string>& lines) { shown = lines; };
  form.BtnInfo.Click();
  // The blank entry after each adapter separates them; wlan0, given no addresses, gateways or DHCP
  // data, shows empty lists and no DHCP line.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Computername: LAB-PC", "User: ann", "Workgroup or Domain: WORKGROUP", "",
                       "Network interfaces:", "  Name: eth0", "  HWAddress: 02:00:00:00:00:01",
                       "  IP Address(es):   10.0.0.1/255.255.255.0  10.0.1.1/255.255.255.0",
                       "  Gateway(s):    10.0.0.254/", "  DHCP Server: 10.0.0.253/255.255.255.255", "", "  Name: wlan0",
                       "  HWAddress: 02:00:00:00:00:02", "  IP Address(es): ", "  Gateway(s): ", "",
                       "Socket library: Linux 6.1   libmicrohttpd 0.9.75   Running"}));
  EXPECT_EQ(form.BtnInfo.Hint(), "Show Info");
}

}  // namespace
}  // namespace corv::testing
