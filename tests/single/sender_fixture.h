/*
 * Builds a sender window wired to a fake capture access, a program log that shows sender messages,
 * a local network with fixed own addresses, and a receiver, timer jobs and host that all write
 * their calls into one shared list. SetUp creates these in the order they depend on each other,
 * and TearDown drops the window before anything it refers to. A test picks a destination with
 * UseMacDestination, starts with StartAndArm and advances virtual time. It then reads the frames
 * back through SentFrames, which runs each one through ReadSent, and checks the log, the dialogs
 * and the call list.
 */
#pragma once
// The sender window over a fake capture side in virtual time, and readers for the frames
// it sent.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/help.h"
#include "config/form_conf.h"
#include "config/program_folders.h"
#include "fake_capture_access.h"
#include "fake_ports.h"
#include "frames/test_frame.h"
#include "results/program_log.h"
#include "single/form_send_pkts.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {

inline constexpr TMacAddress kSenderOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
inline constexpr TMacAddress kSenderPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0B}};
inline constexpr TMacAddress kSenderGatewayMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0C}};
inline constexpr TIpAddress kSenderOwnIp{{192, 168, 7, 10}};
inline constexpr TIpAddress kSenderPeerIp{{192, 168, 7, 20}};

// What a sent frame says, read back with the receiver's readers.
struct SentTestFrame {
  bool Start = false;
  uint32_t Number = 0;
  uint16_t LengthField = 0;
  std::size_t WireLength = 0;
  TTestFrameForm Form = TTestFrameForm::None;
};

inline SentTestFrame ReadSent(const std::vector<uint8_t>& bytes) {
  SentTestFrame f;
  f.WireLength = bytes.size();
  f.Form = ClassifyTestFrame(bytes);
  // The shift chosen for the classified form offsets every read below, so all three readers look
  // at the same field positions.
  const std::size_t shift = FieldShift(f.Form);
  f.Start = IsStartFrame(bytes, shift);
  // An unreadable number shows as 0xFFFFFFFF rather than as frame 0, and a missing length field
  // shows as 0.
  f.Number = ReadFrameNumber(bytes, shift).value_or(0xFFFFFFFFu);
  f.LengthField = ReadFrameLength(bytes, shift).value_or(0);
  return f;
}

class SenderTest : public ConfiguredWindowTest {
 protected:
  using Entry = LogEntry;

  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    // Sender messages are switched on so that Logged and Entries can see what the sender writes to
    // the log.
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    log_->Settings.ShowLogmessagesSender = true;
    InstallProgramLog(log_.get());
    SetMainStatusSink([this](const std::string& text) { mainStatus_.push_back(text); });
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    access_->Dispatch().SetOwnMac(kSenderOwnMac);
    OpenConf();
    // The local network is built from the access's adapter, so access_ has to exist first.
    local_ = std::make_unique<TLocalNetwork>(access_->Switches().Adapter);
    local_->OwnMac = kSenderOwnMac;
    local_->OwnIp = kSenderOwnIp;
    local_->NetMask = {{255, 255, 255, 0}};
    local_->GatewayIp = {{192, 168, 7, 1}};
    // The window keeps references to access_, conf_, settings_, local_, runner_ and determine_,
    // which is why TearDown resets form_ before any of them.
    form_ = std::make_unique<TFormSENDPkts>(services_, *access_, *conf_, settings_, *local_, runner_, determine_,
                                            TempPath(""));
    form_->UseWindowThreadPacing(true);
    // A fixed seed gives the same random choices on every run.
    form_->SeedRandom(4711);
    form_->SetCalibrationLoops(10000);
    form_->EditMACSourceAddr.SetText(MacToText(kSenderOwnMac));  // as shown
    // Names are looked up only in hosts_. An unknown name gives 0xFFFFFFFF, and a known one copies
    // its four address bytes into the integer in the order they lie in memory.
    form_->HostResolver = [this](std::string_view name) {
      const auto it = hosts_.find(std::string(name));
      if (it == hosts_.end()) return 0xFFFFFFFFu;
      uint32_t address = 0;
      std::memcpy(&address, it->second.b.data(), 4);
      return address;
    };
    // No min-delay test port is connected here, so the Determine Min. Delay button starts
    // disabled.
    form_->Connect(&receiver_, &jobs_, nullptr);
    form_->SetHost(host_.Ports());
  }
  void TearDown() override {
    // The window goes first because it refers to the objects reset after it. The status sink and
    // the program log are uninstalled before the log is destroyed.
    form_.reset();
    local_.reset();
    conf_.reset();
    access_.reset();
    SetMainStatusSink({});
    InstallProgramLog(nullptr);
    log_.reset();
    ServicesTest::TearDown();
  }

  // A byte-pattern test to the peer's MAC address: no resolution, no dialogs.
  void UseMacDestination(int length = 100) {
    // Item 0 is the MAC destination type, so sending needs no address resolution.
    form_->RadioGroupTypeOfDestination.SetItemIndex(0);
    form_->ComboBoxDestMACAddr.SetText(MacToText(kSenderPeerMac));
    form_->SpinEditPacketLength.SetValue(length);
    form_->EditMACSourceAddr.SetText(MacToText(kSenderOwnMac));
  }
  // Start, then the start timer: the send timer runs from here.
  void StartAndArm() {
    form_->BtnStartSENDClick();
    // The ASSERT returns only from this helper, so the calling test goes on even after a failed
    // start.
    ASSERT_TRUE(form_->SenderRunning()) << form_->LastSenderError();
    // Advancing by the start delay lets the start timer fire, and from then on the send timer
    // paces the frames.
    time_.Advance(TFormSENDPkts::StartDelayMs);
  }
  std::vector<SentTestFrame> SentFrames() const {
    std::vector<SentTestFrame> frames;
    for (const auto& f : access_->Sent()) frames.push_back(ReadSent(f.Bytes));
    return frames;
  }
  std::vector<Entry> Entries() const { return ProgramLogEntries(*log_); }
  bool Logged(const std::string& type, const std::string& message) const {
    return testing::Logged(*log_, type, message);
  }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : dialogs_.Messages) texts.push_back(m.Text);
    return texts;
  }

  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<FakeCaptureAccess> access_;
  std::unique_ptr<TLocalNetwork> local_;
  TSequenceRunnerState runner_;
  TDetermineDelayState determine_;
  std::unique_ptr<TFormSENDPkts> form_;
  std::map<std::string, TIpAddress> hosts_;
  std::vector<std::string> calls_;
  std::vector<std::string> mainStatus_;
  // The receiver, timer jobs and program the sender calls (calls_ records them).
  FakeReceiver receiver_{calls_};
  RecordingJobs jobs_{calls_};
  RecordingHost host_{calls_};
  // Points at the host's result log, where errors made during a sequence land instead of in a
  // dialog.
  std::vector<std::string>& resultLog_ = host_.ResultLog;
};

}  // namespace corv::testing
