// The reporting application's buttons on the page "Zentrova Export": the start script
// gets its arguments as an argument vector (a database name with blanks and quotes stays
// one argument), a missing script is said clearly and nothing is logged as started, the
// reports' address follows the port, and deleting the database asks first and says why
// it failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/file_routines.h"
#include "config/form_conf.h"
#include "results/program_log.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

class ZentrovaButtonsTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, dir_.string() + "/");
    InstallProgramLog(log_.get());
    OpenConf();
    fs::create_directories(folders_.ReportDir);
  }
  void TearDown() override {
    conf_.reset();
    InstallProgramLog(nullptr);
    ConfiguredWindowTest::TearDown();
  }
  std::string Script() const { return folders_.ReportDir + TFormConf::kZentrovaStartScript; }
  // The file's content once it ends with "END\n"; what it holds after 10 s otherwise.
  std::string WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
      text = ReadFile(path);
      if (text.size() >= 4 && text.compare(text.size() - 4, 4, "END\n") == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }

  std::unique_ptr<ProgramLog> log_;
};

TEST_F(ZentrovaButtonsTest, StartZentrovaRunsItsScriptWithTheArguments) {
  // A stand-in for the application's start script: it writes its arguments and folder.
  WriteFile(Script(), "#!/bin/sh\n{ printf '[%s]\\n' \"$@\"; pwd; echo END; } > args.txt\n");
  ::chmod(Script().c_str(), 0755);
  const std::string database = TempPath("my \"best\" results/it's; $(touch pwned) db.db");
  conf_->LMDFileOpenEditSQLiteDatabaseName.SetText(database);
  conf_->SpinEditZentrovaTCPPort.SetValue(8123);
  EXPECT_FALSE(conf_->BtnViewZentrovaRoot.Enabled());

  conf_->BtnStartZentrova.Click();
  EXPECT_TRUE(dialogs_.Messages.empty());
  std::string folder = folders_.ReportDir;
  folder.pop_back();
  EXPECT_EQ(WaitForFile(folders_.ReportDir + "args.txt"),
            "[-db]\n[" + database + "]\n[-port]\n[8123]\n" + folder + "\nEND\n");
  EXPECT_FALSE(fs::exists(folders_.ReportDir + "pwned"));
  EXPECT_EQ(ProgramLogEntries(*log_), (std::vector<LogEntry>{{"Prg_Status", "",
                                                              "Zentrova application started by \"" + Script() +
                                                                  " -db \"" + database + "\" -port 8123\"."}}));
  EXPECT_TRUE(conf_->BtnViewZentrovaRoot.Enabled());
}

TEST_F(ZentrovaButtonsTest, WithoutItsScriptZentrovaIsNotInstalled) {
  conf_->BtnStartZentrova.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Zentrova is not installed: " + Script() + " not found.");
  EXPECT_TRUE(ProgramLogEntries(*log_).empty());
  EXPECT_FALSE(conf_->BtnViewZentrovaRoot.Enabled());

  // A script that may not be run is there, but cannot start: the box says why.
  WriteFile(Script(), "#!/bin/sh\n");
  ::chmod(Script().c_str(), 0644);
  conf_->BtnStartZentrova.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  EXPECT_EQ(dialogs_.Messages[1].Text, "Zentrova could not be started: " + Script() + ": Permission denied");
  EXPECT_TRUE(ProgramLogEntries(*log_).empty());
  EXPECT_FALSE(conf_->BtnViewZentrovaRoot.Enabled());
}

TEST_F(ZentrovaButtonsTest, ViewReportsOpensTheLocalAddressOfThePort) {
  EXPECT_EQ(conf_->SpinEditZentrovaTCPPort.Value(), 82);
  conf_->BtnViewZentrovaRootClick();
  conf_->SpinEditZentrovaTCPPort.SetValue(80);
  conf_->BtnViewZentrovaRootClick();
  EXPECT_EQ(browser_.Opened, (std::vector<std::string>{"http://127.0.0.1:82?action=last_params",
                                                       "http://127.0.0.1?action=last_params"}));
}

TEST_F(ZentrovaButtonsTest, DeleteFileAsksFirstAndSaysWhyItFailed) {
  const std::string database = folders_.ReportDir + "CorvameterTests.db";
  ASSERT_EQ(conf_->LMDFileOpenEditSQLiteDatabaseName.Text(), database);
  WriteFile(database, "records");

  dialogs_.Answers = {MsgResult::No};
  conf_->BtnDeleteSQLDatabase.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Warning);
  EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs_.Messages[0].Text, "Löschen Datei " + database + " ?");
  EXPECT_TRUE(fs::exists(database));

  dialogs_.Answers = {MsgResult::Yes};
  conf_->BtnDeleteSQLDatabase.Click();
  EXPECT_FALSE(fs::exists(database));
  EXPECT_EQ(dialogs_.Messages.size(), 2u);

  // Nothing left to delete: the file routines' report, in an error box.
  dialogs_.Answers = {MsgResult::Yes};
  conf_->BtnDeleteSQLDatabase.Click();
  ASSERT_EQ(dialogs_.Messages.size(), 4u);
  EXPECT_EQ(dialogs_.Messages[3].Icon, MsgIcon::Error);
  EXPECT_EQ(dialogs_.Messages[3].Text, LastFileError());
  EXPECT_EQ(LastFileError().find("I/O Error when trying to delete file " + database + "\r"), 0u);
}

}  // namespace
}  // namespace corv::testing
