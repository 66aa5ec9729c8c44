#pragma once
// The single tests in virtual time against a fake echoing station: the real sender,
// receiver and timer jobs over FakeCaptureAccess, settings and a program log of the
// test's own, the sender set to send raw frames to the station's MAC address, and a
// 1 ms timer that sends every frame put on the wire straight back (addresses
// exchanged), unless Drop says otherwise or the station is silent.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../packet/frame_maker.h"
#include "common/help.h"
#include "config/form_conf.h"
#include "config/local_network.h"
#include "config/program_folders.h"
#include "fake_capture_access.h"
#include "results/program_log.h"
#include "single/single_tests.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {

inline constexpr TMacAddress kEchoTestOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
inline constexpr TMacAddress kEchoTestPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0B}};

class EchoStationTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    InstallProgramLog(log_.get());
    SetMainStatusSink([](const std::string&) {});
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    access_->Dispatch().SetOwnMac(kEchoTestOwnMac);
    OpenConf();
    local_ = std::make_unique<TLocalNetwork>(access_->Switches().Adapter);
    local_->OwnMac = kEchoTestOwnMac;
    local_->OwnIp = {{192, 168, 7, 10}};
    local_->NetMask = {{255, 255, 255, 0}};
    tests_ = std::make_unique<TSingleTests>(services_, *access_, *conf_, settings_, *local_, TempPath(""));
    Sender().UseWindowThreadPacing(true);
    Sender().SetCalibrationLoops(10000);
    echo_ = time_.CreateTimer(1, [this] { EchoBack(); });
    echo_->Start();

    Sender().Show();  // the model only: the minimal-delay button is on the sender's window
    Sender().RadioGroupTypeOfDestination.SetItemIndex(0);
    Sender().RadioGroupTypeOfDestinationClick();
    Sender().ComboBoxDestMACAddr.SetText(MacToText(kEchoTestPeerMac));
  }
  void TearDown() override {
    echo_.reset();
    tests_.reset();
    local_.reset();
    conf_.reset();
    access_.reset();
    SetMainStatusSink({});
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }

  TFormSENDPkts& Sender() { return tests_->Sender; }
  TFormReceivePkts& Receiver() { return tests_->Receiver; }
  TFormDetermineDelay& Window() { return tests_->DetermineDelayWindow; }

  void EchoBack() {
    const auto sent = access_->Sent();
    access_->ClearSent();
    for (const auto& frame : sent) {
      if (silent_ || (Drop && Drop())) continue;
      std::vector<uint8_t> bytes = frame.Bytes;
      std::swap_ranges(bytes.begin(), bytes.begin() + 6, bytes.begin() + 6);
      Deliver(access_->Dispatch(), bytes);
    }
  }

  std::function<bool()> Drop;
  bool silent_ = false;
  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<FakeCaptureAccess> access_;
  std::unique_ptr<TLocalNetwork> local_;
  std::unique_ptr<TSingleTests> tests_;
  std::unique_ptr<Timer> echo_;
};

}  // namespace corv::testing
