#pragma once
// A sequence with graphics run to its end by the headless program on virtual time over
// the fake capture side, for the tests of the web pages it leaves (the report from the
// command line, the pages in a browser). Nothing reaches a network.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/corv_program.h"
#include "app/language_texts.h"
#include "common/toolkit_texts.h"
#include "packet/frame_maker.h"
#include "results/graph_painter.h"
#include "single/fake_capture_access.h"
#include "support/services_fixture.h"

namespace corv::testing {

class QuietRunKind final : public RunKindUi {
 public:
  void ShowProductInfo(TFormProductInfo&, int) override {}
  void RunNetworkConfigModal(TFormNetworkConfigSnoop&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void MinimizeApplication() override {}
  void Exit() override { ++exits; }
  int exits = 0;
};

class NoDesktop final : public Desktop {
 public:
  bool ShellOpen(const std::string&) override { return true; }
  std::vector<std::string> RegisteredBrowser() override { return {}; }
  bool Start(const std::vector<std::string>&) override { return false; }
  int StartCommand(const std::string&) override { return StartFileNotFound; }
  std::vector<std::string> AssociatedProgram(const std::string&) override { return {}; }
  bool FileExists(const std::string&) override { return false; }
};

inline constexpr const char* kOwnMac = "02AB00000001";

// Two tests with graphics against one echoing client and one that never answers, run by
// the headless program on virtual time over the fake capture side: the client answers
// every frame at once (addresses exchanged), so its test has a page.
class SequencePagesTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    folders_ = FixProgramFolders(dialogs_, dir_.string());
    SelectToolkitLanguage(0);
  }
  void TearDown() override {
    CloseProgram();
    program_.reset();
    echo_.reset();
    capture_.reset();
    SelectToolkitLanguage(1);
    Language() = LanguageSettings{};
    ServicesTest::TearDown();
  }

  // The program's windows exist, before start-up: a test gives the graphs their painter here.
  virtual void WindowsCreated() {}
  // Shut-down, once (a test that gave the graphs a painter takes it back afterwards).
  void CloseProgram() {
    if (program_ && !closed_) program_->FormClose();
    closed_ = true;
  }

  // Runs the sequence (written as sequenceFile_) to its end; the results page's name.
  std::string RunSequence(const std::string& sequence) {
    WriteFile(folders_.ProfilesDir + sequenceFile_, sequence);
    capture_ = std::make_unique<FakeCaptureAccess>(services_);
    program_ = std::make_unique<CorvProgram>(services_, desktop_, folders_,
                                             CorvStart{{"PROFILE:" + sequenceFile_}, true, "", capture_.get()}, ui_);
    program_->CreateWindows();
    WindowsCreated();
    program_->FormShow();
    if (!customer_.empty()) program_->ResultsForm().EditCustomername.SetText(customer_);
    program_->ConfForm().MaxDelayWithNetworkCard = 1;
    program_->SingleTestForms().Sender.EditMACSourceAddr.SetText(kOwnMac);
    // The sender paced on the window thread's (virtual) clock, not by its own thread.
    program_->SingleTestForms().Sender.UseWindowThreadPacing(true);
    program_->SingleTestForms().Sender.SetCalibrationLoops(10000);
    // The station's own address, as its network configuration finds it.
    program_->NetworkConfigForm().LocalNetwork.OwnMac = TextToMac(kOwnMac).mac;
    capture_->Dispatch().SetOwnMac(TextToMac(kOwnMac).mac);
    echo_ = time_.CreateTimer(1, [this] { EchoBack(); });
    echo_->Start();
    time_.Advance(1);
    EXPECT_TRUE(program_->ProfileModeForm().Runner().Running);
    for (int s = 0; s < 60 && program_->ProfileModeForm().Runner().Running; ++s) time_.Advance(1000);
    EXPECT_FALSE(program_->ProfileModeForm().Runner().Running);
    return program_->ResultsForm().GetResultsFileName();
  }
  void EchoBack() {
    const auto sent = capture_->Sent();
    capture_->ClearSent();
    for (const auto& frame : sent) {
      if (frame.Bytes.size() < 12 || frame.Bytes[5] != 0x99) continue;  // only 02AB00000099 answers
      std::vector<uint8_t> bytes = frame.Bytes;

      std::swap_ranges(bytes.begin(), bytes.begin() + 6, bytes.begin() + 6);
      Deliver(capture_->Dispatch(), bytes);
    }
  }
  static std::string Sequence() {
    return "#|Client Address|Mode|Testtype|Packet Length|Delay|Testlength|CancelTime|Simul. Connections|DSCP|"
           "Graphics\r\n1|02AB00000099|MAC|G.711 (20ms)|249|20|5|0|1|0|X\r\n"
           "2|02AB00000077|MAC|G.711 (20ms)|249|20|5|0|1|0|X\r\n";
  }

  ProgramFolders folders_;
  NoDesktop desktop_;
  QuietRunKind ui_;
  std::unique_ptr<FakeCaptureAccess> capture_;
  std::unique_ptr<CorvProgram> program_;
  std::unique_ptr<Timer> echo_;
  std::string sequenceFile_ = "Pages.nts";
  std::string customer_;  // the results window's customer name, when not empty
  bool closed_ = false;
};

}  // namespace corv::testing
