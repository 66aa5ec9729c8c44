// The alarm mail against a real SMTP server on loopback (aiosmtpd, started per test),
// whose own mail parser reads back what arrived; and the message builder's pieces.
#include "config/alarm_mail.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "common/text.h"
#include "config/form_conf.h"
#include "results/program_log.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"
#include "support/run_program.h"
#include "support/smtp_server.h"

namespace corv::testing {
namespace {

// The helper server script lives in the source tree, found through CORV_SOURCE_DIR.
const std::string kScript = CORV_SOURCE_DIR "/tests/support/smtp_server.py";
const std::string kAccount = "alarm-user";
// A distinctive password, so searching standard error and the files for it cannot match anything
// by accident.
const std::string kPassword = "pw-Xq7!zz-9";
const std::string kSource = "Corv Station <station@example.test>";
// Two destinations separated by a semicolon, one of them with a display name. The envelope gets
// the bare addresses, and the To header joins the entries with a comma.
const std::string kDestination = "ops@example.test; Night Desk <night@example.test>";

// SequenceRunning decides whether a failure also raises a dialog, and LastResultsHtmlFile names
// the page to attach.
class FakeHost final : public TAlarmMailHost {
 public:
  bool SequenceRunning() const override { return Running; }
  std::string LastResultsHtmlFile() const override { return LastFile; }
  bool Running = false;
  std::string LastFile;
};

// A loopback port that nothing listens on.
int ClosedPort() {
  // Binding to port 0 lets the system choose a free loopback port. The port is read back, and the
  // socket is closed so that nothing listens on it.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

class AlarmMailTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    // The program log is written into the test folder and installed, so the outcomes that reach it
    // can be read back as entries.
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    TFormConf& conf = OpenConf();
    conf.EditSMTPServer.SetText("127.0.0.1");
    // Auth index 1 is Simple Login and priority index 0 is Highest, as the header and
    // authentication tests below show.
    conf.ComboBoxSMTPAuthType.SetItemIndex(1);
    conf.EditEmailAccount.SetText(kAccount);
    conf.EditEMailPassword.SetText(kPassword);
    conf.EditEmailSource.SetText(kSource);
    conf.EditEmailDestination.SetText(kDestination);
    conf.EditEmailCC.SetText("cc@example.test");
    conf.EditEmailBCC.SetText("hidden@example.test");
    conf.ComboBoxMessagePriority.SetItemIndex(0);
    smtpDir_ = TempPath("smtp");
    std::filesystem::create_directories(smtpDir_);
  }
  void TearDown() override {
    // The mail is destroyed before the server, so a send still running is broken off rather than
    // left waiting on a server that is gone. The log is uninstalled before it is freed.
    mail_.reset();
    server_.reset();
    InstallProgramLog(nullptr);
    log_.reset();
    ConfiguredWindowTest::TearDown();
  }

  // The default options give the server the account and password it accepts, no certificate or
  // key, and a normal (not silent) server. The port it picked is then copied into the settings
  // form.
  void StartServer(SmtpServerOptions options = {kAccount, kPassword, {}, {}, false}) {
    server_ = std::make_unique<SmtpServerProcess>();
    ASSERT_TRUE(server_->Start(kScript, smtpDir_, options)) << server_->Error();
    conf_->EditSMTPPort.SetText(std::to_string(server_->Port()));
  }
  void MakeMail(TMailTransportOptions options = {}) {
    mail_ = std::make_unique<TAlarmMail>(services_, *conf_, host_, options);
  }
  // Sends and waits for the outcome, which is then in the program log.
  void SendAndFlush(const std::string& subject, const std::vector<std::string>& body) {
    // Flush waits up to 30 s for the worker. RunPosted then runs what the worker posted back to
    // the window thread, which is where the outcome reaches the log.
    if (!mail_) MakeMail();
    mail_->SendAlarmMail(subject, body);
    ASSERT_TRUE(mail_->Flush(30000));
    time_.RunPosted();
  }
  bool Received(int n, ReceivedMail& mail) const { return ReadReceivedMail(smtpDir_, n, mail); }
  std::vector<LogEntry> Entries() { return ProgramLogEntries(*log_); }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& [type, source, message] : Entries()) {
      if (type == "Prg_Error") out.push_back(message);
    }
    return out;
  }
  // Every file below the test's folder that holds text.
  std::vector<std::string> FilesHolding(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
      // The server's own folder is skipped, because the server records the login it received
      // there.
      if (e.is_regular_file() && e.path().string().find("/smtp/") == std::string::npos &&
          ReadFile(e.path().string()).find(text) != std::string::npos)
        out.push_back(e.path().string());
    }
    return out;
  }

  std::unique_ptr<ProgramLog> log_;
  FakeHost host_;
  std::string smtpDir_;
  std::unique_ptr<SmtpServerProcess> server_;
  std::unique_ptr<TAlarmMail> mail_;
};

TEST_F(AlarmMailTest, AlarmArrivesWithHeadersRecipientsBodyAndResultsPage) {
  StartServer();
  // The results page as the runner saved it: bytes that no text conversion may touch.
  std::string page = "<HTML>\r\n<BODY>Ergebnis: Verlust 3 % \xC3\xA4\xC3\xB6</BODY>\r\n";
  // Every byte value from 0 to 255 follows, so the comparison below shows any conversion of the
  // attachment.
  for (int i = 0; i < 256; ++i) page += static_cast<char>(i);
  page += "\n</HTML>";
  std::filesystem::create_directories(TempPath("Profiles/Results"));
  host_.LastFile = TempPath("Profiles/Results/2026-12-15-1000 - Night.htm");
  WriteFile(host_.LastFile, page);
  conf_->CheckBoxAlarmSendEmailAttachment.SetChecked(true);
  const std::vector<std::string> body = {"-----   Corvameter 3.14 Alarm Message.   -----",
                                         "Test Station: 10.0.0.5 - lab-pc", "", ".",
                                         "*** Complete test results are attached. ***"};

  SendAndFlush("Corvameter VoIP Alarm", body);

  ReceivedMail m;
  ASSERT_TRUE(Received(1, m)) << ReadFile(smtpDir_ + "/server.err");
  EXPECT_EQ(m.MailFrom, "station@example.test");
  // The Bcc address is a recipient in the envelope only: no Bcc header exists, and "hidden@"
  // appears nowhere in the message text.
  EXPECT_EQ(m.RcptTo, (std::vector<std::string>{"ops@example.test", "night@example.test", "cc@example.test",
                                                "hidden@example.test"}));
  EXPECT_EQ(m.User, kAccount);
  EXPECT_EQ(AuthAttempts(smtpDir_), std::vector<std::string>{kAccount + " ok"});
  EXPECT_EQ(m.Header("From"), std::vector<std::string>{kSource});
  EXPECT_EQ(m.Header("Reply-To"), std::vector<std::string>{kSource});
  // The semicolon from the settings becomes a comma in the To header, and the display name is
  // kept.
  EXPECT_EQ(m.Header("To"), std::vector<std::string>{"ops@example.test, Night Desk <night@example.test>"});
  EXPECT_EQ(m.Header("Cc"), std::vector<std::string>{"cc@example.test"});
  EXPECT_TRUE(m.Header("Bcc").empty());
  EXPECT_EQ(m.Raw.find("hidden@"), std::string::npos);
  EXPECT_EQ(m.Header("Subject"), std::vector<std::string>{"Corvameter VoIP Alarm"});
  EXPECT_EQ(m.Header("X-Priority"), std::vector<std::string>{"1 (Highest)"});
  EXPECT_EQ(m.Header("Importance"), std::vector<std::string>{"high"});
  EXPECT_EQ(m.Header("Date").size(), 1u);
  EXPECT_EQ(m.Header("Message-ID").size(), 1u);
  // The empty line and the lone "." line arrive as sent, so a body line that is a single dot does
  // not end the SMTP data early.
  EXPECT_EQ(m.BodyLines, body);
  ASSERT_EQ(m.Attachments.size(), 1u);
  EXPECT_EQ(m.Attachments[0].Name, "2026-12-15-1000 - Night.htm");
  EXPECT_EQ(m.Attachments[0].Type, "text/html");
  EXPECT_TRUE(m.Attachments[0].Data == page) << "the page arrived changed";

  EXPECT_TRUE(Logged(*log_, "Prg_Status", "Sending Email to " + kDestination));
  EXPECT_TRUE(Logged(*log_, "Prg_Status", "Email sent to " + kDestination));
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(AlarmMailTest, TextOutsideAsciiAndLongLinesArriveUnchanged) {
  StartServer();
  // The subject holds non-ASCII bytes and runs long. It must come back byte for byte after
  // encoding.
  const std::string subject =
      "St\xC3\xB6rung: \xC3\x9C"
      "bertragung nach M\xC3\xBC"
      "nchen gest\xC3\xB6rt \xE2\x80\x93 "
      "Verlust \xC3\xBC"
      "ber der Grenze, Laufzeit \xC3\xBC"
      "ber der Grenze \xE2\x82\xAC";
  // The lines include one of 1200 x's (longer than the 998 limit below), trailing blanks, text
  // that looks like a quoted-printable escape, and an empty last line.
  const std::vector<std::string> body = {"\xC3\x84rger mit der Leitung", std::string(1200, 'x') + " end",
                                         "trailing blanks  ", "=3D is no escape", ""};
  SendAndFlush(subject, body);
  ReceivedMail m;
  ASSERT_TRUE(Received(1, m)) << ReadFile(smtpDir_ + "/server.err");
  EXPECT_EQ(m.Header("Subject"), std::vector<std::string>{subject});
  EXPECT_EQ(m.BodyLines, body);
  // Every line on the wire is short enough for any relay.
  for (std::string_view line : SplitLines(m.Raw)) EXPECT_LE(line.size(), 998u);
}

TEST_F(AlarmMailTest, AuthenticationAsChosen) {
  struct Case {
    const char* Name;
    int AuthType;
    std::string Password;
    bool SequenceRunning;
    bool Sent;
    std::string User;
    std::vector<std::string> Attempts;
  };
  // Auth type 0 sends no login and 1 sends the account and password. A refused login counts as an
  // attempt but sends no mail.
  const Case cases[] = {
      {"None sends no user name", 0, kPassword, false, true, "", {}},
      {"Simple Login sends account and password", 1, kPassword, false, true, kAccount, {kAccount + " ok"}},
      {"a wrong password fails with a dialog", 1, "wrong-Pw-1", false, false, "", {kAccount + " refused"}},
      {"a wrong password during a sequence fails quietly", 1, "wrong-Pw-2", true, false, "", {kAccount + " refused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh server folder, so Received(1) and AuthAttempts see only that case's
    // traffic.
    std::filesystem::remove_all(smtpDir_);
    std::filesystem::create_directories(smtpDir_);
    dialogs_.Messages.clear();
    log_->ResetProgramLog();
    StartServer();
    conf_->ComboBoxSMTPAuthType.SetItemIndex(c.AuthType);
    conf_->EditEMailPassword.SetText(c.Password);
    host_.Running = c.SequenceRunning;
    MakeMail();

    ::testing::internal::CaptureStderr();
    SendAndFlush("Corvameter VoIP Alarm", {"line"});
    const std::string err = ::testing::internal::GetCapturedStderr();

    ReceivedMail m;
    EXPECT_EQ(Received(1, m), c.Sent);
    if (c.Sent) {
      EXPECT_EQ(m.User, c.User);
    }
    EXPECT_EQ(AuthAttempts(smtpDir_), c.Attempts);
    if (c.Sent) {
      EXPECT_TRUE(Errors().empty());
      EXPECT_TRUE(dialogs_.Messages.empty());
    } else {
      ASSERT_EQ(Errors().size(), 1u);
      // rfind with position 0 checks that the error starts with this prefix.
      EXPECT_EQ(Errors()[0].rfind("Could not send Email: ", 0), 0u) << Errors()[0];
      EXPECT_NE(Errors()[0].find("Login denied"), std::string::npos) << Errors()[0];
      // While a sequence is running, a failure goes to the log only and raises no dialog.
      EXPECT_EQ(dialogs_.Messages.size(), c.SequenceRunning ? 0u : 1u);
      if (!dialogs_.Messages.empty()) {
        EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
        EXPECT_EQ(dialogs_.Messages[0].Text, Errors()[0]);
      }
    }
    // The password goes to the server only: not to standard error, the logs or the settings.
    settings_.SaveSettings();
    EXPECT_EQ(err.find(c.Password), std::string::npos) << err;
    EXPECT_EQ(FilesHolding(c.Password), std::vector<std::string>{});
    mail_.reset();
    server_.reset();
  }
}

TEST_F(AlarmMailTest, StartTlsIsUsedAndTheCertificateChecked) {
  const std::string cert = TempPath("cert.pem");
  const std::string key = TempPath("key.pem");
  std::string made;
  ASSERT_TRUE(
      RunForOutput({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                    "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                   made));
  struct Case {
    const char* Name;
    std::string CaFile;
    bool Sent;
  };
  // With no CA file, the server's self-signed certificate is not trusted and the send must fail.
  const Case cases[] = {{"the server's certificate is known", cert, true},
                        {"an unknown certificate is refused", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(smtpDir_);
    std::filesystem::create_directories(smtpDir_);
    log_->ResetProgramLog();
    StartServer({kAccount, kPassword, cert, key, false});
    TMailTransportOptions options;
    options.CaFile = c.CaFile;
    MakeMail(options);
    SendAndFlush("Corvameter VoIP Alarm", {"over TLS"});
    ReceivedMail m;
    ASSERT_EQ(Received(1, m), c.Sent);
    if (c.Sent) {
      EXPECT_TRUE(m.Tls);
      EXPECT_EQ(m.User, kAccount);
      EXPECT_TRUE(Errors().empty());
    } else {
      // Nothing went out in the clear after the refusal: no login, no message.
      EXPECT_TRUE(AuthAttempts(smtpDir_).empty());
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_NE(Errors()[0].find("certificate"), std::string::npos) << Errors()[0];
    }
    mail_.reset();
    server_.reset();
  }
}

TEST_F(AlarmMailTest, SettingsThatCannotMakeAMailAreReportedAndNothingIsSent) {
  StartServer();
  struct Case {
    const char* Name;
    std::string Server, Port, Source, Destination;
    bool SequenceRunning;
    std::string Error;
  };
  // The running server's port, so that in each case only the field under test is wrong.
  const std::string port = std::to_string(server_->Port());
  const Case cases[] = {
      {"no server", "", port, kSource, kDestination, false, "Could not send Email. SMTP Server not specified!"},
      {"a server of blanks", "   ", port, kSource, kDestination, false,
       "Could not send Email. SMTP Server not specified!"},
      {"no source", "127.0.0.1", port, " ", kDestination, false, "Could not send Email. Source address is empty!"},
      {"no destination", "127.0.0.1", port, kSource, "", false, "Could not send Email. Destination address is empty!"},
      {"no destination during a sequence", "127.0.0.1", port, kSource, "  ", true,
       "Could not send Email. Destination address is empty!"},
      {"port 0", "127.0.0.1", "0", kSource, kDestination, false,
       "Could not send Email. The SMTP port \"0\" is no number from 1 to 65535!"},
      {"port too large", "127.0.0.1", "65536", kSource, kDestination, false,
       "Could not send Email. The SMTP port \"65536\" is no number from 1 to 65535!"},
      {"port no number", "127.0.0.1", "25x", kSource, kDestination, false,
       "Could not send Email. The SMTP port \"25x\" is no number from 1 to 65535!"},
      {"a server that would change the address", "evil@127.0.0.1/x", port, kSource, kDestination, false,
       "Could not send Email. \"evil@127.0.0.1/x\" is no mail server name!"},
  };
  // The mail is made once, and each case changes the form afterwards, so the settings are read
  // when SendAlarmMail is called.
  MakeMail();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs_.Messages.clear();
    log_->ResetProgramLog();
    conf_->EditSMTPServer.SetText(c.Server);
    conf_->EditSMTPPort.SetText(c.Port);
    conf_->EditEmailSource.SetText(c.Source);
    conf_->EditEmailDestination.SetText(c.Destination);
    host_.Running = c.SequenceRunning;
    mail_->SendAlarmMail("Corvameter VoIP Alarm", {"x"});
    // A rejected setting queues nothing, and the single log entry is the error.
    EXPECT_EQ(mail_->Pending(), 0u);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.Error});
    EXPECT_EQ(dialogs_.Messages.size(), c.SequenceRunning ? 0u : 1u);
    if (!dialogs_.Messages.empty()) {
      EXPECT_EQ(dialogs_.Messages[0].Text, c.Error);
    }
    EXPECT_EQ(Entries().size(), 1u) << "no \"Sending Email to\" entry";
  }
  // Flush has nothing left to wait for, and the server received no mail in any case.
  ASSERT_TRUE(mail_->Flush(5000));
  ReceivedMail m;
  EXPECT_FALSE(Received(1, m));
}

TEST_F(AlarmMailTest, SourceWithBlanksAroundItIsSentAsTyped) {
  StartServer();
  // The envelope sender is trimmed, but the From and Reply-To headers keep the blanks as typed,
  // with From as the first line of the message.
  conf_->EditEmailSource.SetText("  station@example.test  ");
  SendAndFlush("Corvameter VoIP Alarm", {"x"});
  ReceivedMail m;
  ASSERT_TRUE(Received(1, m));
  EXPECT_EQ(m.MailFrom, "station@example.test");
  EXPECT_EQ(m.Raw.rfind("From:   station@example.test  \r\n", 0), 0u) << m.Raw;
  EXPECT_NE(m.Raw.find("\r\nReply-To:   station@example.test  \r\n"), std::string::npos) << m.Raw;
}

TEST_F(AlarmMailTest, MissingResultsPageSendsTheMailWithoutAttachment) {
  StartServer();
  conf_->CheckBoxAlarmSendEmailAttachment.SetChecked(true);
  // A page that does not exist and an empty file name both send the mail without an attachment and
  // without an error.
  for (const std::string& file : {TempPath("Profiles/Results/gone.htm"), std::string()}) {
    SCOPED_TRACE(file);
    host_.LastFile = file;
    SendAndFlush("Corvameter VoIP Alarm", {"no page"});
  }
  for (int n = 1; n <= 2; ++n) {
    ReceivedMail m;
    ASSERT_TRUE(Received(n, m));
    EXPECT_TRUE(m.Attachments.empty());
    EXPECT_EQ(m.BodyLines, std::vector<std::string>{"no page"});
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AlarmMailTest, ServerThatIsNotThereFailsWithoutHoldingTheWindowThread) {
  struct Case {
    const char* Name;
    bool Silent;  // a server that takes the connection and never answers; else a closed port
    const char* ErrorPart;
  };
  // "imed out" matches the message whether it begins with an upper- or lower-case T.
  const Case cases[] = {{"a closed port", false, "connect"}, {"a server that never answers", true, "imed out"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs_.Messages.clear();
    log_->ResetProgramLog();
    if (c.Silent) {
      StartServer({"", "", "", "", true});
    } else {
      conf_->EditSMTPPort.SetText(std::to_string(ClosedPort()));
    }
    TMailTransportOptions options;
    // Short timeouts keep each case to a second or two of real time.
    options.ConnectTimeoutMs = 1000;
    options.TotalTimeoutMs = 1500;
    MakeMail(options);
    mail_->SendAlarmMail("Corvameter VoIP Alarm", {"x"});
    // SendAlarmMail has returned: the window thread goes on while the worker tries.
    EXPECT_TRUE(Logged(*log_, "Prg_Status", "Sending Email to " + kDestination));
    if (c.Silent) {
      // The server cannot have answered yet: the mail is still out.
      EXPECT_EQ(mail_->Pending(), 1u);
      EXPECT_TRUE(Errors().empty());
    }
    time_.Advance(10);
    ASSERT_TRUE(mail_->Flush(20000));
    EXPECT_EQ(mail_->Pending(), 0u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Could not send Email: ", 0), 0u) << Errors()[0];
    EXPECT_NE(Errors()[0].find(c.ErrorPart), std::string::npos) << Errors()[0];
    // The error is held to kMaxErrorLength characters, which the last mail test shows to be 250.
    EXPECT_LE(Errors()[0].size(), TAlarmMail::kMaxErrorLength);
    EXPECT_EQ(dialogs_.Messages.size(), 1u);
    // The outcome is reported once, even when the posted report runs after Flush.
    time_.RunPosted();
    EXPECT_EQ(Errors().size(), 1u);
    mail_.reset();
    server_.reset();
  }
}

TEST_F(AlarmMailTest, WaitingMailIsBrokenOffWhenTheMailGoes) {
  StartServer({"", "", "", "", true});
  TMailTransportOptions options;
  // Ten minutes of total timeout, so that only destroying the mail ends the wait.
  options.TotalTimeoutMs = 600000;
  MakeMail(options);
  mail_->SendAlarmMail("Corvameter VoIP Alarm", {"first"});
  mail_->SendAlarmMail("Corvameter VoIP Alarm", {"second"});
  EXPECT_EQ(mail_->Pending(), 2u);
  // The 200 ms flush ends unfinished and returns false, and both mails are still pending.
  EXPECT_FALSE(mail_->Flush(200));
  EXPECT_EQ(mail_->Pending(), 2u);
  mail_.reset();  // returns: the mail being sent is broken off, the queued one dropped
  time_.RunPosted();
  // Breaking off at destruction reports nothing: no error entry appears.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AlarmMailTest, TestMailAsksThenSendsTheMemoLines) {
  StartServer();
  MakeMail();
  // The question shows the source and destination exactly as typed.
  const std::string question = "Send email from \"" + kSource + "\" to \"" + kDestination + "\" ?";

  // Answers are used in order. The first, No, leaves nothing queued and nothing logged.
  dialogs_.Answers.push_back(MsgResult::No);
  mail_->BtnSendTestEMailClick();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, question);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Confirmation);
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
  EXPECT_EQ(mail_->Pending(), 0u);
  EXPECT_TRUE(Entries().empty());

  dialogs_.Answers.push_back(MsgResult::Yes);
  mail_->BtnSendTestEMailClick();
  ASSERT_TRUE(mail_->Flush(30000));
  ReceivedMail m;
  ASSERT_TRUE(Received(1, m));
  EXPECT_EQ(m.Header("Subject"), std::vector<std::string>{"Corvameter VoIP Test Message"});
  // The test message has two body lines, the first ending with a blank.
  EXPECT_EQ(m.BodyLines, (std::vector<std::string>{"This is a test message ", "from Corvameter"}));
}

TEST_F(AlarmMailTest, LongErrorsAreCutTo250Characters) {
  MakeMail();
  // 22 characters of prefix plus 300 make 322, and both the log and the dialog get the first 250
  // of them.
  const std::string text = "Could not send Email: " + std::string(300, 'e');
  mail_->ReportMailError(text);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], text.substr(0, 250));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, text.substr(0, 250));
}

// --- the message builder ---

TEST(MailMessage, AddressListsAndEnvelopeAddresses) {
  struct Case {
    const char* Text;
    std::vector<std::string> Entries;
    std::vector<std::string> Envelope;
  };
  // Commas and semicolons both separate entries, empty entries are dropped, and blanks are
  // trimmed. Display names stay in an entry while the envelope takes the text inside the angle
  // brackets. CR and LF are removed, so an injected header line becomes part of one address text.
  const Case cases[] = {
      {"a@x.test, b@x.test;c@x.test", {"a@x.test", "b@x.test", "c@x.test"}, {"a@x.test", "b@x.test", "c@x.test"}},
      {" ; ,a@x.test ,, ", {"a@x.test"}, {"a@x.test"}},
      {"Ops Desk <ops@x.test>; <b@x.test>", {"Ops Desk <ops@x.test>", "<b@x.test>"}, {"ops@x.test", "b@x.test"}},
      {"", {}, {}},
      {"a@x.test\r\nBcc: evil@x.test", {"a@x.testBcc: evil@x.test"}, {"a@x.testBcc: evil@x.test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseAddressList(c.Text), c.Entries);
    std::vector<std::string> envelope;
    for (const std::string& e : ParseAddressList(c.Text)) envelope.push_back(EnvelopeAddress(e));
    EXPECT_EQ(envelope, c.Envelope);
  }
}

TEST(MailMessage, NoTextCanAddAHeader) {
  TMailMessage m;
  // Every text field carries a CR, an LF or both, followed by a Bcc line.
  m.Source = "a@x.test\r\nBcc: evil1@x.test";
  m.Destination = "b@x.test\nBcc: evil2@x.test";
  m.Cc = "c@x.test\rBcc: evil3@x.test";
  m.Subject = "Alarm\r\nBcc: evil4@x.test";
  m.Date = "Tue, 15 Dec 2026 10:00:00 +0100\r\nBcc: evil5@x.test";
  m.MessageId = "<1@x.test>";
  m.Body = {"body", "line\nBcc: evil7@x.test\rmore"};
  m.HasAttachment = true;
  m.Boundary = "b0";
  m.Attachment = {"page.htm\r\nBcc: evil6@x.test", "<HTML>"};
  const std::string text = BuildMailMessage(m);
  // No line of the built message starts a Bcc header, and no line begins with a stray CR.
  for (std::string_view line : SplitLines(text)) {
    EXPECT_NE(line.substr(0, 4), "Bcc:") << text;
    EXPECT_NE(line.substr(0, 1), "\r");
  }
  // Every line ends with CR LF: no bare CR or LF anywhere.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
    }
  }
}

TEST(MailMessage, PriorityHeaders) {
  const struct {
    int Index;
    const char* Priority;
    const char* Importance;
  } cases[] = {{0, "1 (Highest)", "high"}, {1, "2 (High)", "high"},  {2, "3 (Normal)", "normal"},
               {3, "4 (Low)", "low"},      {4, "5 (Lowest)", "low"}, {-1, "3 (Normal)", "normal"},
               {7, "3 (Normal)", "normal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(PriorityHeader(c.Index), c.Priority);
    EXPECT_EQ(ImportanceHeader(c.Index), c.Importance);
  }
}

TEST(MailMessage, DatesAndEncodedSubjects) {
  // The second argument is the offset in minutes: 60 gives +0100 and -330 gives -0530. The last
  // date field picks the day name, so 2 gives Tue and 1 gives Mon.
  EXPECT_EQ(MailDateText({2026, 12, 15, 10, 0, 5, 0, 2}, 60), "Tue, 15 Dec 2026 10:00:05 +0100");
  EXPECT_EQ(MailDateText({2027, 3, 1, 23, 59, 59, 0, 1}, -330), "Mon, 1 Mar 2027 23:59:59 -0530");
  EXPECT_EQ(EncodeHeaderText("Corvameter VoIP Alarm"), "Corvameter VoIP Alarm");
  // Pure ASCII text is left as it is, while text with other bytes becomes a base64 UTF-8 encoded
  // word.
  EXPECT_EQ(EncodeHeaderText("St\xC3\xB6rung"), "=?UTF-8?B?U3TDtnJ1bmc=?=");
}

}  // namespace
}  // namespace corv::testing
