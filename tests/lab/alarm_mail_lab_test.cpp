// The alarms of an unattended sequence, end to end on a lab of two stations: corv in A runs
// "corv --headless --adapter IF PROFILE:<file>" with two tests against B, an ICMP test
// against B's kernel, which passes, and a UDP test against mirrix in B, which drops a
// tenth of the datagrams and so fails on its loss. The alarm mail is on, with its results
// page attached, and goes to a real SMTP server (aiosmtpd) on A's own loopback, which
// wants the station's login. In the mode "after each test" the mail leaves right after the
// failing test, in the mode "at the end" once when the sequence is over; either way it has
// reached the server when the program has ended. Both tests got frames back, so both reach
// the results database, which is read back with the sqlite3 shell.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "lab_net.h"
#include "lab_process.h"
#include "sequences/sequence_file.h"
#include "support/run_program.h"
#include "support/services_fixture.h"
#include "support/smtp_server.h"

namespace corv::lab {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMirrixPort = 1720;
constexpr const char* kPassword = "s3cret-Lab-Passw0rd";

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class AlarmMailLab : public corv::testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (!IsRoot()) GTEST_SKIP() << SkipReason();
    if (ProgramBinDir().empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    std::string error;
    lab_ = TLabNetwork::Create(error);
    ASSERT_TRUE(lab_) << error;
  }
  void TearDown() override {
    mirrix_.Stop();
    smtp_.reset();  // the server runs in A's namespace: it ends before the namespace goes
    lab_.reset();
    ServicesTest::TearDown();
  }

  const TLabStation& A() const { return lab_->A(); }
  const TLabStation& B() const { return lab_->B(); }

  // B: the kernel answers pings, mirrix echoes on kMirrixPort and drops a tenth.
  void StartB() {
    ASSERT_EQ(RunProgram({"ip", "netns", "exec", B().Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"}),
              0);
    std::string error;
    ASSERT_TRUE(StartMirrix(mirrix_, B().Namespace, TempPath("b"), kMirrixPort, 10, TempPath("mirrix.out"), error))
        << error << "\n"
        << ReadFile(TempPath("mirrix.out"));
  }

  // The SMTP server on A's loopback: started from this thread while it is in A's
  // namespace, so that the server lives there.
  void StartSmtp(const std::string& outDir) {
    fs::create_directories(outDir);
    smtp_ = std::make_unique<corv::testing::SmtpServerProcess>();
    TNetnsScope inA(A().Namespace);
    ASSERT_TRUE(inA.Ok());
    corv::testing::SmtpServerOptions options;
    options.User = "station";
    options.Password = kPassword;
    ASSERT_TRUE(smtp_->Start(std::string(CORV_SOURCE_DIR) + "/tests/support/smtp_server.py", outDir, options))
        << smtp_->Error();
  }

  // A's program folder with the alarm mail switched on in the given mode (0: after each
  // failing test, 1: once at the end). The password is written as a user would have
  // typed it into an older settings file: in the clear, which the program stores
  // protected when it saves.
  void WriteSettings(const std::string& programDir, int mode) {
    fs::create_directories(programDir + "/ConfigFiles");
    WriteFile(
        programDir + "/ConfigFiles/CORV.INI",
        "[AlarmEMail]\r\nAlarmSendEmail=1\r\nAlarmSendEmailMode=" + std::to_string(mode) +
            "\r\nAlarmSendEmailAttachment=1\r\nSMTPServer=127.0.0.1\r\nSMTPPort=" + std::to_string(smtp_->Port()) +
            "\r\nSMTPAuthType=1\r\nEmailAccount=station\r\nEMailPassword=" + kPassword +
            "\r\nEmailSource=corv-station@lab.example\r\nEmailDestination=noc@lab.example\r\n"
            "EmailCC=duty@lab.example\r\nEmailBCC=archive@lab.example\r\nMessagePriority=1\r\n"
            "[SQLite]\r\nLogSQLCommands=1\r\nLogCommandsToSDF=1\r\n");
  }

  std::string WriteSequence(const std::string& name) {
    std::vector<TSequenceRow> rows{SequenceHeaderRow()};
    const std::vector<std::vector<std::string>> tests = {
        {IpToText(B().Ip), "ICMP", "G.729 (30ms)", "121", "30", "3", "5", "1", "0", " "},
        {IpToText(B().Ip), "UDP:" + std::to_string(kMirrixPort), "G.711 (20ms)", "249", "20", "3", "5", "1", "0", " "},
    };
    for (std::size_t i = 0; i < tests.size(); ++i) {
      TSequenceRow row;
      row[0] = std::to_string(i + 1);
      for (std::size_t c = 0; c < tests[i].size(); ++c) row[c + 1] = tests[i][c];
      rows.push_back(row);
    }
    const std::string path = TempPath(name);
    WriteFile(path, SequenceFileText(rows));
    return path;
  }

  // Runs the sequence in A to its end; the exit status (-1: not ended in time).
  int RunSequence(const std::string& programDir, const std::string& sequence, const std::string& outFile) {
    TLabProcess run;
    std::string error;
    if (!run.Start(A().Namespace, ProgramBinDir() + "/corv",
                   {"--headless", "--program-dir", programDir, "--adapter", A().Interface, "PROFILE:" + sequence},
                   outFile, error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    if (!WaitUntil([&] { return !run.Running(); }, 120000)) run.Signal(SIGKILL);
    return run.Stop();
  }

  // The rows of the results database, one line each, read with the sqlite3 shell once
  // the detached shells of the exports have written them (bounded wait).
  std::vector<std::string> DatabaseRows(const std::string& database, std::size_t expected) {
    std::vector<std::string> rows;
    WaitUntil(
        [&] {
          rows.clear();
          std::string out;
          if (!corv::testing::RunForOutput({"sqlite3", "-separator", "|", database,
                                            "SELECT Nebenstelle,Source,Dest,TelLoss FROM innovaphone ORDER BY Atime;"},
                                           out)) {
            return false;
          }
          std::istringstream in(out);
          for (std::string line; std::getline(in, line);) rows.push_back(line);
          return rows.size() >= expected;
        },
        30000);
    return rows;
  }

  std::unique_ptr<TLabNetwork> lab_;
  TLabProcess mirrix_;
  std::unique_ptr<corv::testing::SmtpServerProcess> smtp_;
};

// The 12-digit form of an address in the database.
std::string TwelveDigits(const TIpAddress& ip) {
  char text[13];
  std::snprintf(text, sizeof text, "%03u%03u%03u%03u", ip.b[0], ip.b[1], ip.b[2], ip.b[3]);
  return text;
}

TEST_F(AlarmMailLab, AFailingTestMailsTheAlarmInEitherModeBeforeTheRunEnds) {
  StartB();
  if (HasFatalFailure()) return;
  const struct {
    int Mode;
    const char* Heading;
  } modes[] = {{0, "Alarm for negative test result of one single test:"},
               {1, "Alarm(s) for all negative test results of test sequence:"}};
  for (const auto& m : modes) {
    SCOPED_TRACE("mode " + std::to_string(m.Mode));
    const std::string tag = "mode" + std::to_string(m.Mode);
    const std::string mails = TempPath(tag + "-mails");
    StartSmtp(mails);
    if (HasFatalFailure()) return;
    const std::string programDir = TempPath(tag);
    WriteSettings(programDir, m.Mode);
    const std::string out = TempPath(tag + ".out");
    ASSERT_EQ(RunSequence(programDir, WriteSequence(tag + ".nts"), out), 0) << ReadFile(out);

    // Exactly one mail, there when the program had ended.
    corv::testing::ReceivedMail mail;
    ASSERT_TRUE(corv::testing::ReadReceivedMail(mails, 1, mail)) << ReadFile(out);
    corv::testing::ReceivedMail second;
    EXPECT_FALSE(corv::testing::ReadReceivedMail(mails, 2, second)) << "one failing test, one mail";
    EXPECT_EQ(mail.User, "station");
    EXPECT_EQ(mail.MailFrom, "corv-station@lab.example");
    std::vector<std::string> rcpt = mail.RcptTo;
    std::sort(rcpt.begin(), rcpt.end());
    EXPECT_EQ(rcpt, (std::vector<std::string>{"archive@lab.example", "duty@lab.example", "noc@lab.example"}));
    EXPECT_EQ(mail.Header("Subject"), std::vector<std::string>{"Corvameter VoIP Alarm"});
    EXPECT_TRUE(mail.Header("Bcc").empty());
    ASSERT_EQ(mail.Header("X-Priority").size(), 1u);
    EXPECT_EQ(mail.Header("X-Priority")[0].substr(0, 1), "2");

    // The body: the heading of the mode, the failing test and its loss; the passing test
    // is not in it.
    EXPECT_TRUE(Contains(mail.BodyLines, m.Heading)) << mail.Raw;
    EXPECT_TRUE(Contains(mail.BodyLines, "*** Complete test results are attached. ***"));
    const std::string failing =
        "Test 2/2 with " + IpToText(B().Ip) + " UDP Port " + std::to_string(kMirrixPort) + ", Testtype: G.711 (20ms)";
    const auto described = std::find_if(mail.BodyLines.begin(), mail.BodyLines.end(),
                                        [&](const std::string& line) { return line.rfind(failing, 0) == 0; });
    ASSERT_NE(described, mail.BodyLines.end()) << mail.Raw;
    ASSERT_NE(std::next(described), mail.BodyLines.end());
    EXPECT_EQ(std::next(described)->rfind("Received: ", 0), 0u) << *std::next(described);
    EXPECT_EQ(std::count_if(mail.BodyLines.begin(), mail.BodyLines.end(),
                            [](const std::string& line) { return line.rfind("Test 1/2", 0) == 0; }),
              0);

    // The attachment is the results page as it stood when the mail left: it holds the
    // failing test, and in the mode "at the end" the summary of the whole sequence.
    ASSERT_EQ(mail.Attachments.size(), 1u);
    EXPECT_EQ(mail.Attachments[0].Name, "LastResults.htm");
    EXPECT_EQ(mail.Attachments[0].Type, "text/html");
    const std::string& page = mail.Attachments[0].Data;
    EXPECT_NE(page.find(">Completed. Loss!</TD>"), std::string::npos) << page;
    EXPECT_EQ(page.find(">2/2 Tests</TD>") != std::string::npos, m.Mode == 1) << page;

    // The password went to the server only: the settings file now keeps it protected, and
    // no log or output of the station holds it.
    const std::string settings = ReadFile(programDir + "/ConfigFiles/CORV.INI");
    EXPECT_NE(settings.find("EMailPassword="), std::string::npos);
    EXPECT_EQ(settings.find(kPassword), std::string::npos);
    EXPECT_EQ(ReadFile(out).find(kPassword), std::string::npos);
    EXPECT_TRUE(fs::exists(programDir + "/Zentrova/CorvameterTests-SQL.log"));
    EXPECT_TRUE(fs::exists(programDir + "/Zentrova/CorvameterTests-SDF.log"));
    for (const auto& entry : fs::recursive_directory_iterator(programDir)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(ReadFile(entry.path().string()).find(kPassword), std::string::npos) << entry.path();
    }

    // Both tests got frames back: both are records of the results database.
    const std::vector<std::string> rows = DatabaseRows(programDir + "/Zentrova/CorvameterTests.db", 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind(TwelveDigits(B().Ip) + "|ICMP|G.729 (30ms)|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind(TwelveDigits(B().Ip) + "|UDP:" + std::to_string(kMirrixPort) + "|G.711 (20ms)|", 0), 0u)
        << rows[1];
    smtp_.reset();
  }
}

}  // namespace
}  // namespace corv::lab
