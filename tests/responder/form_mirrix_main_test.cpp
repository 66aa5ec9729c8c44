/*
 * Tests the echo window against fakes. FakeUdpServer hands datagrams straight to the window's read
 * handler and records each reply through RecordingBinding, and VirtualWait turns every echo delay
 * into advanced virtual time. Setup points the window at these fakes and at the fixture's
 * temporary folder, which holds its settings file, log and autostart entry. Each test then drives
 * controls with SetValue and Click and advances time_ so the window's timers run. It reads
 * captions, engine counters, the log lines and the settings file, with dialogs_ recording any
 * message box.
 */
#include "responder/form_mirrix_main.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "responder/reference_random.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Keeps each reply's bytes and destination port in arrival order and reports success every time;
// the peer address is ignored, so tests check only what was echoed and to which port.
class RecordingBinding final : public UdpBinding {
 public:
  bool SendTo(uint32_t, uint16_t port, const uint8_t* data, std::size_t length) override {
    Replies.emplace_back(data, data + length);
    Ports.push_back(port);
    return true;
  }
  std::vector<std::vector<uint8_t>> Replies;
  std::vector<uint16_t> Ports;
};

// A UDP server without a socket: the test delivers datagrams itself, on its own thread.
class FakeUdpServer final : public UdpServer {
 public:
  // Every requested port is recorded, refused ones included, so a test can tell whether the window
  // reached Open; a non-empty Refusal is returned as the error text and leaves the server closed.
  std::string Open(int port, UdpReadHandler& handler) override {
    OpenedPorts.push_back(port);
    if (!Refusal.empty()) return Refusal;
    handler_ = &handler;
    port_ = static_cast<uint16_t>(port);
    return {};
  }
  // Clearing the handler makes Active false, and a later Deliver fails its assertion as a closed
  // socket would receive nothing.
  void Close() override {
    handler_ = nullptr;
    port_ = 0;
  }
  bool Active() const override { return handler_ != nullptr; }
  uint16_t BoundPort() const override { return port_; }

  // Delivery is synchronous on the test's thread, so the window has finished with the datagram
  // when Deliver returns. localPort -1 means the bound port; any other value makes the datagram
  // look as if it arrived on a different local port.
  void Deliver(const std::vector<uint8_t>& bytes, const char* from = "127.0.0.1", uint16_t peerPort = 40000,
               int localPort = -1) {
    ASSERT_NE(handler_, nullptr) << "the server is not open";
    in_addr a{};
    // inet_pton writes the address in network byte order, the form s_addr holds and the handler
    // receives.
    inet_pton(AF_INET, from, &a);
    handler_->OnUDPRead(
        {bytes.data(), bytes.size(), a.s_addr, peerPort, static_cast<uint16_t>(localPort < 0 ? port_ : localPort)},
        Binding);
  }

  std::vector<int> OpenedPorts;
  std::string Refusal;
  RecordingBinding Binding;

 private:
  UdpReadHandler* handler_ = nullptr;
  uint16_t port_ = 0;
};

class VirtualWait final : public DelayWait {
 public:
  explicit VirtualWait(VirtualTime& time) : time_(time) {}
  // Rather than sleeping, each request is recorded and virtual time moves by its full length; the
  // stop flag is ignored, so a wait is never cut short and the returned time always equals the
  // request.
  uint64_t Wait(uint32_t ms, const std::atomic<bool>&) override {
    Requests.push_back(ms);
    time_.Advance(ms);
    return ms;
  }
  std::vector<uint32_t> Requests;

 private:
  VirtualTime& time_;
};

// Fills with 0xAA and writes the six-byte tag at the start; the tag is copied unconditionally, so
// length must be at least 6.
std::vector<uint8_t> Tagged(std::size_t length) {
  std::vector<uint8_t> bytes(length, 0xAA);
  std::memcpy(bytes.data(), "*Corv*", 6);
  return bytes;
}

class MirrixMainTest : public ServicesTest {
 protected:
  // The program folder ends in a slash so MIRRIX.INI and MIRRIX_LOG.TXT are created side by side
  // in the temporary folder; the adapter list stays empty unless a test replaces Adapters.
  MirrixSetup Setup(std::vector<std::string> args = {}) {
    MirrixSetup s;
    s.ProgramDir = dir_.string() + "/";
    s.Args = std::move(args);
    s.Server = &server_;
    s.Wait = &wait_;
    s.AutostartFolder = TempPath("autostart");
    s.ProgramPath = "/opt/corv/bin/mirrix";
    s.Adapters = [] { return TIPInfo(std::vector<TAdapter>{}); };
    return s;
  }
  std::string LogPath() const { return TempPath("MIRRIX_LOG.TXT"); }
  // The log's lines without their date-time stamps ("" for an empty line).
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> messages;
    std::istringstream in(ReadFile(LogPath()));
    for (std::string line; std::getline(in, line);) {
      // getline removes only the LF, so each line must still end in CR; EXPECT rather than ASSERT
      // lets every bad line be reported.
      EXPECT_FALSE(line.empty() || line.back() != '\r') << "every line ends with CR LF: " << line;
      if (!line.empty()) line.pop_back();
      // The first 20 characters are the date-time stamp and its separating space; a shorter line,
      // such as the blank one written on close, is kept whole.
      messages.push_back(line.size() >= 20 ? line.substr(20) : line);
    }
    return messages;
  }
  void WriteIni(const std::string& body) {
    // The section header is written first with CR LF, so every body line is read inside the
    // window's section.
    WriteFile(TempPath("MIRRIX.INI"), "[FormCorvameterMirrix_Main]\r\n" + body);
  }

  FakeUdpServer server_;
  // wait_ advances the same time_ that drives the window's timers, so a delay also moves the
  // display and note timers on.
  VirtualWait wait_{time_};
};

// Before any settings file exists, each control shows its default value, limits and hint, and the
// settings and log paths point into the program folder.
TEST_F(MirrixMainTest, ControlsStartWithTheirDefaults) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  EXPECT_EQ(form.Name(), "FormCorvameterMirrix_Main");
  EXPECT_EQ(form.Caption(), "Corvameter UDP Echo");
  EXPECT_EQ(form.ApplicationTitle(), "Corvameter UDP Echo Client");
  EXPECT_EQ(form.SpinEditUDPPort.Value(), 1720);
  EXPECT_EQ(form.SpinEditPercentageOfDelayedPackets.Value(), 50);
  EXPECT_EQ(form.SpinEditPercentageOfDelayedPackets.Increment(), 10);
  EXPECT_EQ(form.SpinEditMinEchoDelay.MaxValue(), 1000);
  EXPECT_EQ(form.SpinEditMaxEchoDelay.Value(), 0);
  EXPECT_EQ(form.SpinEditDropPacketsPercentage.MaxValue(), 100);
  EXPECT_EQ(form.SpinEditMinEchoDelay.Hint(), "Minimum Delay in milliseconds before echoing packet");
  EXPECT_EQ(form.SpinEditMaxEchoDelay.Hint(), "Maximum Delay in milliseconds before echoing packet.");
  EXPECT_EQ(form.BtnShowDelayConfig.Hint(), "Enable Echo Delay");
  EXPECT_EQ(form.BtnInfo.Hint(), "Show Info and put program in Windows Autostart");
  EXPECT_EQ(form.BtnStartStop.Caption(), "Start");
  EXPECT_EQ(form.LblLastPacketInfo.Caption(), "Last received packet: ------");
  EXPECT_EQ(form.LedPicture(), 0);
  EXPECT_EQ(form.Engine().LedState(), 1);
  EXPECT_FALSE(form.DisplayTimerActive());
  EXPECT_EQ(form.SettingsPath(), TempPath("MIRRIX.INI"));
  EXPECT_EQ(form.Log().Path(), TempPath("MIRRIX_LOG.TXT"));
  // The five settings are stored under the window's name, each by its control's name.
  int stored = 0;
  // Exactly five controls are stored, and each is keyed by its own name in the window's section,
  // which the settings tests rely on.
  for (Control* c : form.Controls()) {
    if (!c->Stored()) continue;
    ++stored;
    EXPECT_EQ(c->StorageSection(), "FormCorvameterMirrix_Main");
    EXPECT_EQ(c->StorageKey(), c->Name());
  }
  EXPECT_EQ(stored, 5);
}

// Arguments without GO leave the window idle with no port opened; only the start line is logged.
TEST_F(MirrixMainTest, ShowWithoutGoStaysIdleAndHidesTheDelayPanel) {
  TFormCorvameterMirrix_Main form(services_, Setup({"something", "else"}));
  form.Show();
  EXPECT_FALSE(form.Active());
  EXPECT_TRUE(server_.OpenedPorts.empty());
  EXPECT_FALSE(form.PanelEchoDelayVisible());
  EXPECT_FALSE(form.LblDelay.Visible());
  // With the delay panel hidden the width is the bottom panel plus 4; showing the panel adds its
  // width plus 2 more.
  EXPECT_EQ(form.Width(), TFormCorvameterMirrix_Main::kPanelBottomWidth + 4);
  EXPECT_EQ(form.LblValuesPerSecond.Caption(), "Echoed: 0.0 Pkts 0.0 KBytes/sec");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Corvameter UDP Echo program started."}));
  form.BtnShowDelayConfig.Click();
  EXPECT_TRUE(form.PanelEchoDelayVisible());
  EXPECT_TRUE(form.LblDelay.Visible());
  EXPECT_EQ(form.Width(),
            TFormCorvameterMirrix_Main::kPanelBottomWidth + TFormCorvameterMirrix_Main::kPanelEchoDelayWidth + 6);
}

TEST_F(MirrixMainTest, GoInAnyCaseStartsEchoingAndMinimizes) {
  // GO is recognised in any letter case and in any argument position, here the second.
  for (const char* go : {"GO", "go", "Go", "gO"}) {
    SCOPED_TRACE(go);
    // The log is removed on each pass so LogMessages sees only this window's lines.
    std::filesystem::remove(LogPath());
    TFormCorvameterMirrix_Main form(services_, Setup({"--other", go}));
    int minimizeRequests = 0;
    form.OnMinimizeRequest = [&] { ++minimizeRequests; };
    EXPECT_TRUE(form.HasGoParameter());
    form.Show();
    EXPECT_TRUE(form.Active());
    EXPECT_EQ(minimizeRequests, 1);
    EXPECT_TRUE(form.Minimized());
    // While minimized and echoing, the title shows the echoed count, which changes only on the
    // one-second display tick: 0 before, 1 after the advance.
    EXPECT_EQ(form.ApplicationTitle(), "Echoed:0");
    server_.Deliver(Tagged(64));
    time_.Advance(1000);
    EXPECT_EQ(form.ApplicationTitle(), "Echoed:1");
    // With GO the start-echo line is logged before the program-started line.
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"Echo started on port 1720", "Corvameter UDP Echo program started."}));
    // FormClose stops echoing and closes server_, so the next pass can open it again.
    form.FormClose();
  }
}

TEST_F(MirrixMainTest, StartAndStopWithTheirLogLines) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.SpinEditUDPPort.SetValue(5004);
  form.BtnStartStop.Click();
  EXPECT_EQ(server_.OpenedPorts, std::vector<int>{5004});
  EXPECT_TRUE(form.Active());
  EXPECT_EQ(form.BtnStartStop.Caption(), "Stop");
  EXPECT_FALSE(form.SpinEditUDPPort.Enabled());
  EXPECT_EQ(form.LedPicture(), 1);
  EXPECT_TRUE(form.DisplayTimerActive());

  server_.Deliver(Tagged(64));
  // Tagged(6) is exactly the tag and is echoed, while the five-byte prefix is too short and
  // ignored, giving 2 echoed and 1 ignored in the stop line.
  server_.Deliver(Tagged(6));
  server_.Deliver({'*', 'C', 'o', 'r', 'v'});
  form.BtnStartStop.Click();
  EXPECT_FALSE(form.Active());
  EXPECT_FALSE(server_.Active());
  EXPECT_EQ(form.BtnStartStop.Caption(), "Start");
  EXPECT_EQ(form.BtnStartStopPicture(), ArrowPicture::InOut);
  EXPECT_TRUE(form.SpinEditUDPPort.Enabled());
  EXPECT_EQ(form.LedPicture(), 0);
  EXPECT_FALSE(form.DisplayTimerActive());
  // The counters stay for the display after the stop.
  EXPECT_EQ(form.Engine().EchoedCount(), 2u);
  // The stop line joins its two sentences with no space after the period.
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"Echo started on port 5004",
                                      "Echo on port 5004 stopped.2 Packets echoed, 1 Packets ignored."}));
  // A new start zeroes them.
  form.BtnStartStop.Click();
  EXPECT_EQ(form.Engine().EchoedCount(), 0u);
  EXPECT_EQ(form.Engine().IgnoredCount(), 0u);
  // A new start also clears the last-packet text.
  EXPECT_EQ(form.LastPacketText(), "");
}

// Each failed open produces one error dialog and two log lines, leaves Start enabled and keeps the
// display timer off.
TEST_F(MirrixMainTest, APortThatCannotBeOpenedIsLoggedShownAndLeavesTheWindowIdle) {
  struct Case {
    int port;
    std::string refusal;  // of the server
  };
  const std::vector<Case> cases = {
      {1720, "bind to UDP port 1720: Address already in use (EADDRINUSE)"},
      {0, ""},      // would bind some free port
      {70000, ""},  // not a port
      {-3, ""},
  };
  // An empty refusal would let the fake accept, so for 0, 70000 and -3 the message comes from the
  // window's own check; the second log line is compared only when the server supplied the reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    std::filesystem::remove(LogPath());
    dialogs_.Messages.clear();
    // Refusal is set before the window is built and stays in force for the whole pass.
    server_.Refusal = c.refusal;
    TFormCorvameterMirrix_Main form(services_, Setup());
    form.SpinEditUDPPort.SetValue(c.port);
    form.BtnStartStop.Click();
    const std::string message = "Cannot open port " + std::to_string(c.port);
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
    EXPECT_EQ(dialogs_.Messages[0].Text, message);
    EXPECT_EQ(dialogs_.Messages[0].Buttons, MsgButtons::Ok);
    const auto log = LogMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], message);
    if (!c.refusal.empty()) {
      EXPECT_EQ(log[1], c.refusal);
    }
    EXPECT_FALSE(form.Active());
    EXPECT_EQ(form.BtnStartStop.Caption(), "Start");
    EXPECT_TRUE(form.SpinEditUDPPort.Enabled());
    EXPECT_FALSE(form.DisplayTimerActive());
  }
}

// The display tick fires at each full second of virtual time, shows the counters and per-second
// rates, and clears the interval counts.
TEST_F(MirrixMainTest, TheDisplayTickShowsRatesCountersAndTheLastPacket) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.Show();
  form.BtnStartStop.Click();
  for (int i = 0; i < 3; ++i) server_.Deliver(Tagged(100), "192.0.2.33", 4000);
  server_.Deliver({1, 2, 3});
  time_.Advance(999);
  EXPECT_EQ(form.LblProcessedCounter.Caption(), "0");  // not before the tick
  time_.Advance(1);
  EXPECT_EQ(form.LblProcessedCounter.Caption(), "3");
  EXPECT_EQ(form.LblIgnoredCounter.Caption(), "1");
  // 3 datagrams in one second give 3.0 Pkts; 300 bytes / 1024 = 0.29296875, shown as 0.3 KBytes.
  EXPECT_EQ(form.LblValuesPerSecond.Caption(), "Echoed: 3.0 Pkts 0.3 KBytes/sec");
  EXPECT_EQ(form.LblLastPacketInfo.Caption(), "192.0.2.33   Size: 100");
  EXPECT_EQ(form.LastPacketText(), "192.0.2.33   Size: 100");
  EXPECT_EQ(form.LedPicture(), form.Engine().LedState());
  EXPECT_EQ(form.Engine().IntervalEchoedCount(), 0u);
  // While echoing, the start-stop picture alternates between two pictures, neither of them InOut,
  // so it repeats every two ticks.
  const ArrowPicture first = form.BtnStartStopPicture();
  time_.Advance(1000);
  EXPECT_EQ(form.LblValuesPerSecond.Caption(), "Echoed: 0.0 Pkts 0.0 KBytes/sec");
  EXPECT_EQ(form.LblProcessedCounter.Caption(), "3");
  EXPECT_NE(form.BtnStartStopPicture(), first);
  EXPECT_NE(form.BtnStartStopPicture(), ArrowPicture::InOut);
  time_.Advance(1000);
  EXPECT_EQ(form.BtnStartStopPicture(), first);
  // A busy second: 12000 datagrams of 1000 bytes.
  for (int i = 0; i < 12000; ++i) server_.Deliver(Tagged(1000));
  time_.Advance(1000);
  // 12000 × 1000 bytes = 12,000,000 / 1024 = 11718.75 KB per second; five digits before the point
  // switch both rates to exponent form.
  EXPECT_EQ(form.LblValuesPerSecond.Caption(), "Echoed: 1.200E+004 Pkts 1.172E+004 KBytes/sec");
}

// Minimum and maximum 200 with 100% delayed means each delayed echo waits exactly 200 ms, the one
// value wait_ can record.
TEST_F(MirrixMainTest, NotesOfTheReceivingThreadReachTheirLabels) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.Show();
  form.SpinEditMaxEchoDelay.SetValue(200);
  form.SpinEditMinEchoDelay.SetValue(200);
  form.SpinEditPercentageOfDelayedPackets.SetValue(100);
  form.BtnStartStop.Click();
  // A one-byte datagram is too short; its note appears only after the thread-texts timer interval
  // passes.
  server_.Deliver({'x'});
  time_.Advance(TFormCorvameterMirrix_Main::kThreadTextsInterval);
  EXPECT_EQ(form.LblLastPacketInfo2.Caption(), "Not a Corvameter packet.");
  // Arriving on local port 9999 instead of the bound 1720 produces the port note, and no delay
  // note or wait follows from it.
  server_.Deliver(Tagged(8), "127.0.0.1", 1, 9999);
  time_.Advance(TFormCorvameterMirrix_Main::kThreadTextsInterval);
  EXPECT_EQ(form.LblLastPacketInfo2.Caption(), "Received on port 9999");
  EXPECT_EQ(form.LblDelay.Caption(), "");
  server_.Deliver(Tagged(8));
  // Only the datagram on the bound port waited: one request of 200 ms.
  EXPECT_EQ(wait_.Requests, std::vector<uint32_t>{200});
  time_.Advance(TFormCorvameterMirrix_Main::kThreadTextsInterval);
  EXPECT_EQ(form.LblDelay.Caption(), "Delay: 200ms");
  // The note stays until another replaces it.
  EXPECT_EQ(form.LblLastPacketInfo2.Caption(), "Received on port 9999");
}

// Minimizing sets the title at once, to the inactive text when idle or to the echoed count when
// echoing; after a restore the normal title is back by the next tick.
TEST_F(MirrixMainTest, MinimizeAndRestoreSetTheTaskbarText) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  int changes = 0;
  form.OnViewChange = [&] { ++changes; };
  form.Show();
  form.ApplicationMinimize();
  EXPECT_EQ(form.ApplicationTitle(), "Mirrix is inactive");
  form.ApplicationRestore();
  EXPECT_EQ(form.ApplicationTitle(), "Corvameter UDP Echo Client");
  form.BtnStartStop.Click();
  server_.Deliver(Tagged(64));
  form.ApplicationMinimize();
  EXPECT_EQ(form.ApplicationTitle(), "Echoed:1");
  server_.Deliver(Tagged(64));
  time_.Advance(1000);
  EXPECT_EQ(form.ApplicationTitle(), "Echoed:2");
  form.ApplicationRestore();
  time_.Advance(1000);
  EXPECT_EQ(form.ApplicationTitle(), "Corvameter UDP Echo Client");
  EXPECT_GT(changes, 0);
}

// Closing while echoing stops the engine, lets at least 500 ms of virtual time pass, and writes
// the stop line, the closing line and a blank line.
TEST_F(MirrixMainTest, ClosingWhileEchoingStopsPausesAndWritesTheClosingLines) {
  {
    TFormCorvameterMirrix_Main form(services_, Setup({"GO"}));
    form.Show();
    server_.Deliver(Tagged(64));
    const uint64_t before = time_.TickCount();
    form.FormClose();
    EXPECT_GE(time_.TickCount() - before, 500u);
    EXPECT_FALSE(form.Active());
    EXPECT_FALSE(form.Engine().Busy());
    // A second FormClose writes nothing more, as the log comparison below shows.
    form.FormClose();  // once only
  }
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"Echo started on port 1720", "Corvameter UDP Echo program started.",
                                      "Echo on port 1720 stopped.1 Packets echoed, 0 Packets ignored.",
                                      "Corvameter UDP Echo program closed.", ""}));
  const std::string log = ReadFile(LogPath());
  // The stamp comes from the fixture's virtual clock, so its text is fixed; the file ends with the
  // closing line's CR LF followed by an empty CR LF line.
  EXPECT_EQ(log.substr(0, 20), "15.12.2026 10:00:00 ");
  EXPECT_EQ(log.substr(log.size() - 5), ".\r\n\r\n");
}

// The minimum delay never exceeds the maximum: the changed control wins and the other follows it.
// The last case is first clipped to the field's limit of 1000, which then raises the maximum to
// 1000.
TEST_F(MirrixMainTest, DelayBoundsRule) {
  struct Case {
    const char* change;
    int min, max;  // before
    int value;     // the new value of the changed control
    int minAfter, maxAfter;
  };
  const std::vector<Case> cases = {
      {"min", 0, 0, 300, 300, 300},      // raising the minimum raises the maximum with it
      {"min", 100, 500, 300, 300, 500},  // below the maximum: nothing else changes
      {"max", 100, 500, 50, 50, 50},     // lowering the maximum lowers the minimum with it
      {"max", 100, 500, 700, 100, 700}, {"min", 0, 100, 1500, 1000, 1000},  // the range of the field first
  };
  for (const Case& c : cases) {
    TFormCorvameterMirrix_Main form(services_, Setup());
    form.SpinEditMaxEchoDelay.SetValue(c.max);
    form.SpinEditMinEchoDelay.SetValue(c.min);
    ASSERT_EQ(form.SpinEditMinEchoDelay.Value(), c.min);
    ASSERT_EQ(form.SpinEditMaxEchoDelay.Value(), c.max);
    (std::string(c.change) == "min" ? form.SpinEditMinEchoDelay : form.SpinEditMaxEchoDelay).SetValue(c.value);
    EXPECT_EQ(form.SpinEditMinEchoDelay.Value(), c.minAfter) << c.change << " " << c.value;
    EXPECT_EQ(form.SpinEditMaxEchoDelay.Value(), c.maxAfter) << c.change << " " << c.value;
    // The datagram handling sees what the window shows.
    EXPECT_EQ(form.Engine().Settings().MinEchoDelay, c.minAfter);
    EXPECT_EQ(form.Engine().Settings().MaxEchoDelay, c.maxAfter);
  }
  // The same rule runs when the drop or delayed share changes.
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.SpinEditDropPacketsPercentage.SetValue(30);
  form.SpinEditPercentageOfDelayedPackets.SetValue(70);
  EXPECT_EQ(form.Engine().Settings().DropPacketsPercentage, 30);
  EXPECT_EQ(form.Engine().Settings().PercentageOfDelayedPackets, 70);
}

// Dropping uses the responder's generator from state 0, and each datagram takes exactly one draw,
// kept in step with reference: it is dropped when Random(100) < 40, so about 40% are dropped.
TEST_F(MirrixMainTest, DropPercentageOfTheWindowDropsAsTheGeneratorSays) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.SpinEditDropPacketsPercentage.SetValue(40);
  form.BtnStartStop.Click();
  ReferenceRandom reference;
  uint32_t echoed = 0;
  for (int i = 0; i < 200; ++i) {
    server_.Deliver(Tagged(20));
    if (reference.Random(100) >= 40) ++echoed;
    ASSERT_EQ(server_.Binding.Replies.size(), echoed) << "datagram " << i;
  }
  // At 100% every datagram is dropped, so the 50 extra add nothing to the replies, and ignored =
  // 250 - echoed.
  form.SpinEditDropPacketsPercentage.SetValue(100);
  for (int i = 0; i < 50; ++i) server_.Deliver(Tagged(20));
  EXPECT_EQ(server_.Binding.Replies.size(), echoed);
  EXPECT_EQ(form.Engine().IgnoredCount(), 250u - echoed);
}

// Settings are read when the window is created and written back when it is destroyed; keys missing
// from the file keep their defaults.
TEST_F(MirrixMainTest, SettingsAreReadAtCreationAndWrittenAtTheEnd) {
  WriteIni(
      "SpinEditUDPPort=5060\r\nSpinEditMinEchoDelay=120\r\nSpinEditMaxEchoDelay=450\r\n"
      "SpinEditDropPacketsPercentage=5\r\n; a comment kept\r\nOtherKey=kept\r\n");
  {
    TFormCorvameterMirrix_Main form(services_, Setup());
    EXPECT_EQ(form.SpinEditUDPPort.Value(), 5060);
    EXPECT_EQ(form.SpinEditMinEchoDelay.Value(), 120);
    EXPECT_EQ(form.SpinEditMaxEchoDelay.Value(), 450);
    EXPECT_EQ(form.SpinEditDropPacketsPercentage.Value(), 5);
    EXPECT_EQ(form.SpinEditPercentageOfDelayedPackets.Value(), 50);  // missing: the default
    EXPECT_EQ(form.Engine().Settings().MaxEchoDelay, 450);
    form.SpinEditPercentageOfDelayedPackets.SetValue(20);
    form.SpinEditUDPPort.SetValue(7);
  }
  // The foreign key and the comment survive the rewrite; 6 keys are the five stored controls plus
  // OtherKey, and no other section appears.
  IniFile ini(TempPath("MIRRIX.INI"));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("FormCorvameterMirrix_Main", "SpinEditUDPPort", 0), 7);
  EXPECT_EQ(ini.ReadInteger("FormCorvameterMirrix_Main", "SpinEditPercentageOfDelayedPackets", 0), 20);
  EXPECT_EQ(ini.ReadInteger("FormCorvameterMirrix_Main", "SpinEditMinEchoDelay", 0), 120);
  EXPECT_EQ(ini.ReadString("FormCorvameterMirrix_Main", "OtherKey", ""), "kept");
  EXPECT_NE(ReadFile(TempPath("MIRRIX.INI")).find("; a comment kept"), std::string::npos);
  // Nothing else of the window is stored.
  EXPECT_EQ(ini.Keys("FormCorvameterMirrix_Main").size(), 6u);
  EXPECT_EQ(ini.Sections().size(), 1u);
}

// Bad values are corrected and logged in file order, with no dialog: a non-number keeps the
// default, 250 is clipped to the maximum of 100, and a maximum below the minimum is raised to the
// minimum.
TEST_F(MirrixMainTest, BadSettingsAreCorrectedAndSaid) {
  WriteIni(
      "SpinEditUDPPort=port\r\nSpinEditMinEchoDelay=300\r\nSpinEditMaxEchoDelay=200\r\n"
      "SpinEditDropPacketsPercentage=250\r\n");
  TFormCorvameterMirrix_Main form(services_, Setup());
  EXPECT_EQ(form.SpinEditUDPPort.Value(), 1720);
  EXPECT_EQ(form.SpinEditDropPacketsPercentage.Value(), 100);
  // The maximum below the minimum is raised to it, as the window's rule does.
  EXPECT_EQ(form.SpinEditMinEchoDelay.Value(), 300);
  EXPECT_EQ(form.SpinEditMaxEchoDelay.Value(), 300);
  EXPECT_EQ(form.Engine().Settings().MaxEchoDelay, 300);
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "MIRRIX.INI: the value of FormCorvameterMirrix_Main/SpinEditUDPPort is not a number; kept 1720",
                "MIRRIX.INI: SpinEditDropPacketsPercentage=250 is out of range; set to 100",
                "MIRRIX.INI: SpinEditMaxEchoDelay below SpinEditMinEchoDelay; raised to 300"}));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// With a folder in place of the settings file nothing is read, one "Settings not read" line is
// logged, and the write at the end leaves the folder and its contents as they were.
TEST_F(MirrixMainTest, AnUnreadableSettingsFileIsNeitherUsedNorReplaced) {
  std::filesystem::create_directory(TempPath("MIRRIX.INI"));  // a folder in place of the file
  WriteFile(TempPath("MIRRIX.INI/inside"), "kept");
  {
    TFormCorvameterMirrix_Main form(services_, Setup());
    EXPECT_EQ(form.SpinEditUDPPort.Value(), 1720);
    form.SpinEditUDPPort.SetValue(9);
  }
  EXPECT_TRUE(std::filesystem::is_directory(TempPath("MIRRIX.INI")));
  EXPECT_EQ(ReadFile(TempPath("MIRRIX.INI/inside")), "kept");
  const auto log = LogMessages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("Settings not read: ", 0), 0u) << log[0];
}

// If the log cannot be opened, every line is lost without a dialog and the folder stays.
TEST_F(MirrixMainTest, ALogThatCannotBeOpenedLosesTheLineSilently) {
  std::filesystem::create_directory(LogPath());  // a folder in place of the log
  TFormCorvameterMirrix_Main form(services_, Setup({"GO"}));
  form.Show();
  form.FormClose();
  EXPECT_TRUE(std::filesystem::is_directory(LogPath()));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// Each exception becomes one log line: line breaks turn into spaces and the text is cut to 255
// characters. ä counts as one character though it takes two bytes, so 1 + 254 y remain.
TEST_F(MirrixMainTest, ExceptionsAreLoggedOnOneLineOfAtMost255Characters) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  form.ApplicationException("first line\nsecond line");
  form.ApplicationException(std::string(300, 'x'));
  form.ApplicationException("\u00e4" + std::string(300, 'y'));  // counted in characters
  const auto log = LogMessages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "first line second line");
  EXPECT_EQ(log[1], std::string(255, 'x'));
  EXPECT_EQ(log[2], "\u00e4" + std::string(254, 'y'));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(MirrixMainTest, TheInformationWindowListsTheStationAndItsAdapters) {
  MirrixSetup setup = Setup();
  TAdapter eth0;
  eth0.Description = "eth0";
  eth0.AddressText = "00:0C:29:AB:CD:EF";
  eth0.IpAddressList = {{"192.0.2.41", "255.255.255.0"}, {"192.0.2.99", "255.255.255.255"}};
  eth0.GatewayList = {{"192.0.2.1", "255.255.255.255"}};
  eth0.DhcpEnabled = true;
  eth0.DhcpServer = {"192.0.2.1", "255.255.255.255"};
  TAdapter wlan0;
  wlan0.Description = "wlan0";
  wlan0.AddressText = "02:00:00:00:00:01";
  setup.Adapters = [=] { return TIPInfo(std::vector<TAdapter>{eth0, wlan0}); };
  TFormCorvameterMirrix_Main form(services_, std::move(setup));
  form.BtnInfo.Click();
  EXPECT_TRUE(form.FormInfo.Visible());
  EXPECT_EQ(form.FormInfo.Caption(), "Corvameter UDP Echo Info");
  const auto& lines = form.FormInfo.ListBoxInfo.Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Corvameter UDP Echo - Version 1.03 08.11.2004");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].rfind("Computername: ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("User: ", 0), 0u);
  const std::string rule(75, '-');
  const std::vector<std::string> adapters(lines.begin() + 5, lines.end());
  EXPECT_EQ(adapters, (std::vector<std::string>{
                          "Name: eth0",
                          "HWAddress: 00:0C:29:AB:CD:EF",
                          "IP Address(es):    192.0.2.41/255.255.255.0   192.0.2.99/255.255.255.255",
                          "Gateway(s):    192.0.2.1/255.255.255.255",
                          "DHCP Server: 192.0.2.1/255.255.255.255",
                          "",
                          rule,
                          "Use \"Mirrix GO\" to start echoing packets",
                          "automatically on program start.",
                          rule,
                          "Name: wlan0",
                          "HWAddress: 02:00:00:00:00:01",
                          "IP Address(es): ",
                          "Gateway(s): ",
                          "",
                          rule,
                          "Use \"Mirrix GO\" to start echoing packets",
                          "automatically on program start.",
                          rule,
                      }));
  form.FormInfo.BtnClose.Click();
  EXPECT_FALSE(form.FormInfo.Visible());
  // Without adapters the list ends after the names; a second look is filled afresh.
  EXPECT_EQ(MirrixInfoLines("pc", "me", TIPInfo(std::vector<TAdapter>{})),
            (std::vector<std::string>{"Corvameter UDP Echo - Version 1.03 08.11.2004", "", "Computername: pc",
                                      "User: me", ""}));
  form.BtnInfo.Click();
  // Showing the window again rebuilds the list rather than appending to it, so its size is
  // unchanged.
  EXPECT_EQ(form.FormInfo.ListBoxInfo.Lines().size(), lines.size());
}

// The entry is a file in AutostartFolder whose Exec line quotes the program path followed by GO;
// the button caption and picture (1 to add, 0 to remove) follow whether the file exists.
TEST_F(MirrixMainTest, TheAutostartButtonTogglesTheEntry) {
  TFormCorvameterMirrix_Main form(services_, Setup());
  TFormInfo& info = form.FormInfo;
  const std::string entry = TempPath("autostart/Vantor-Mirrix-for-Corvameter-VoIP.desktop");
  EXPECT_EQ(info.AutostartEntry().EntryPath(), entry);
  form.BtnInfo.Click();
  EXPECT_EQ(info.BtnAutoStart.Caption(), "Put Mirrix in Autostart");
  EXPECT_EQ(info.BtnAutoStartPicture(), 1);
  info.BtnAutoStart.Click();
  EXPECT_TRUE(std::filesystem::is_regular_file(entry));
  EXPECT_EQ(info.BtnAutoStart.Caption(), "Remove from Autostart");
  EXPECT_EQ(info.BtnAutoStartPicture(), 0);
  EXPECT_NE(ReadFile(entry).find("Exec=\"/opt/corv/bin/mirrix\" GO\n"), std::string::npos);
  // Shown again, the window finds the entry.
  info.BtnClose.Click();
  // Reopening the information window checks the file again and finds the entry.
  form.BtnInfo.Click();
  EXPECT_EQ(info.BtnAutoStart.Caption(), "Remove from Autostart");
  info.BtnAutoStart.Click();
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(info.BtnAutoStart.Caption(), "Put Mirrix in Autostart");
  EXPECT_EQ(info.BtnAutoStartPicture(), 1);
  // A successful add and remove log nothing, so no log file is created.
  EXPECT_FALSE(std::filesystem::exists(LogPath()));  // nothing went wrong
}

// A failed add is logged with the folder path and the errno name, raises no dialog, and leaves the
// caption unchanged.
TEST_F(MirrixMainTest, AnAutostartEntryThatCannotBeWrittenIsLoggedAndTheButtonKeepsItsCaption) {
  // A regular file where the folder would be: no entry can be written below it.
  WriteFile(TempPath("blocker"), "");
  MirrixSetup setup = Setup();
  setup.AutostartFolder = TempPath("blocker/autostart");
  TFormCorvameterMirrix_Main form(services_, std::move(setup));
  form.BtnInfo.Click();
  form.FormInfo.BtnAutoStart.Click();
  EXPECT_EQ(form.FormInfo.BtnAutoStart.Caption(), "Put Mirrix in Autostart");
  EXPECT_TRUE(dialogs_.Messages.empty());
  const auto log = LogMessages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("blocker/autostart"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("ENOTDIR"), std::string::npos) << log[0];

  // A folder by the entry's name: neither an entry to find nor one to write or remove.
  std::filesystem::create_directories(TempPath("second/Vantor-Mirrix-for-Corvameter-VoIP.desktop"));
  // A folder with the entry's name is not taken as an entry, and both add and remove return error
  // text.
  Autostart autostart(TempPath("second"), "/x");
  EXPECT_FALSE(autostart.AutostartExists());
  EXPECT_FALSE(autostart.AutostartAdd().empty());
  EXPECT_FALSE(autostart.AutostartRemove().empty());
}

}  // namespace
}  // namespace corv::testing
