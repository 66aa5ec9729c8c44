// The receiver window over a fake capture side: start and stop with their entries,
// counting frame records into the displays, delays of own frames, pseudo loss and
// broadcast load for sequences, intervals with their graph points, the window's
// show/hide/close rules and its settings.
#include "single/form_receive_pkts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/help.h"
#include "common/ini_file.h"
#include "config/form_conf.h"
#include "fake_capture_access.h"
#include "fake_ports.h"
#include "results/program_log.h"
#include "support/configured_window_fixture.h"
#include "support/log_entries.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// SetUp makes this the dispatch's own address; Echoed records carry it as originator, which makes
// them own frames that give delays.
constexpr TMacAddress kOwnMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A}};
constexpr TMacAddress kPeerMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
// A second station, used as a foreign originator or as a second source.
constexpr TMacAddress kOtherMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};
constexpr TIpAddress kPeerIp{{10, 0, 0, 1}};

// What the graph windows were told, in order.
struct FakeGraphs final : TReceiverGraphs {
  void ResetGraph(TReceiverGraph g) override { Resets.push_back(g); }
  void OpenGraph(TReceiverGraph g) override { Opened.push_back(g); }
  void CloseGraphs() override { ++Closed; }
  void AddSequenceGap(uint16_t gap) override { Gaps.push_back(gap); }
  void AddReceivedPercentage(double p) override { Percentages.push_back(p); }
  void AddPacketDelay(double d) override { Delays.push_back(d); }
  // Per interval, the average and the maximum as one pair.
  void AddIntervalJitter(uint32_t avg, uint32_t max) override { Jitter.emplace_back(avg, max); }
  void AddIntervalDelay(uint32_t avg, uint32_t max) override { IntervalDelays.emplace_back(avg, max); }
  void ShowDelayDistribution(const TClassCounts& c) override { DelayDistributions.push_back(c); }
  void ShowJitterDistribution(const TClassCounts& c) override { JitterDistributions.push_back(c); }

  std::vector<TReceiverGraph> Resets;
  std::vector<TReceiverGraph> Opened;
  int Closed = 0;
  std::vector<uint16_t> Gaps;
  std::vector<double> Percentages;
  std::vector<double> Delays;
  std::vector<std::pair<uint32_t, uint32_t>> Jitter;
  std::vector<std::pair<uint32_t, uint32_t>> IntervalDelays;
  std::vector<TClassCounts> DelayDistributions;
  std::vector<TClassCounts> JitterDistributions;
};

using Entry = LogEntry;

// The receiver built on the fake capture side, wired to the fake graphs, the recording jobs and
// host and the fake sender, with the sequence runner and minimal-delay states as plain structs the
// tests set directly.
class FormReceivePktsTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    log_ = std::make_unique<ProgramLog>(services_, TempPath(""));
    // Switched on for the receiver's messages, which the tests read back from the log.
    log_->Settings.ShowLogmessagesReceiver = true;
    InstallProgramLog(log_.get());
    // Keeps the last main status text so a test can check it.
    SetMainStatusSink([this](const std::string& text) { mainStatus_ = text; });
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    access_->Dispatch().SetOwnMac(kOwnMac);
    // The configuration window must exist before the form, which is built on it.
    OpenConf();
    form_ = std::make_unique<TFormReceivePkts>(services_, *access_, *conf_, settings_, runner_, determine_);
    form_->SetGraphs(&graphs_);
    form_->Connect(&jobs_, &sender_);
    // The form has its graphs, the jobs and sender ports and the host ports before any test
    // clicks.
    form_->SetHost(host_.Ports());
  }
  void TearDown() override {
    // Torn down in reverse: the form before the configuration and capture side it was built on,
    // and the log uninstalled before it is freed.
    form_.reset();
    conf_.reset();
    access_.reset();
    SetMainStatusSink({});
    InstallProgramLog(nullptr);
    log_.reset();
    ConfiguredWindowTest::TearDown();
  }

  // A plain frame from the given source: the originator is the source itself, so it is an own
  // frame only if that source is kOwnMac; both length fields are 100.
  static TFrameRecord Record(uint32_t number, const TMacAddress& source = kPeerMac, const TIpAddress& ip = NoIp) {
    TFrameRecord r;
    r.SourceMac = source;
    r.SourceIp = ip;
    r.FrameNumber = number;
    r.OriginatorMac = source;
    r.WireLength = r.FrameLengthField = 100;
    return r;
  }
  // An own frame that came back with the given delay (the counter shows 1 ms more).
  static TFrameRecord Echoed(uint32_t number, uint32_t receiveTime, uint32_t delay) {
    TFrameRecord r = Record(number);
    r.OriginatorMac = kOwnMac;
    // One extra millisecond is taken off for a non-zero delay: Echoed(1, 5000, 9) gets send time
    // 4990 and is expected to show 9 ms, while a delay of 0 leaves send and receive time equal.
    r.SendTime = receiveTime - (delay == 0 ? 0 : delay + 1);
    r.ReceiveTime = receiveTime;
    return r;
  }
  // Each number becomes a plain record from kPeerMac; in Feed({0, 0, 1, 2}) the first 0 names the
  // source and the second is the reference, so only 1 and 2 are counted.
  void Feed(std::initializer_list<uint32_t> numbers) {
    for (const uint32_t n : numbers) form_->ProcessFrameRecord(Record(n));
  }
  // The program log's entries.
  std::vector<Entry> Entries() const { return ProgramLogEntries(*log_); }
  bool Logged(const std::string& type, const std::string& message) const {
    return testing::Logged(*log_, type, message);
  }
  const TReceiverStats& Stats() const { return form_->Stats(); }

  std::unique_ptr<ProgramLog> log_;
  std::unique_ptr<FakeCaptureAccess> access_;
  TSequenceRunnerState runner_;
  TDetermineDelayState determine_;
  FakeGraphs graphs_;
  std::unique_ptr<TFormReceivePkts> form_;
  std::vector<std::string> calls_;
  // The timer jobs, the sender and the program the receiver calls (calls_ records them).
  RecordingJobs jobs_{calls_};
  FakeSender sender_;
  RecordingHost host_{calls_};
  // These references bind to fields of host_ and sender_, which are declared above them and so are
  // built first.
  std::vector<std::string>& frameNumLog_ = host_.FrameNumLog;
  std::vector<std::string>& resultLog_ = host_.ResultLog;
  bool& ipDestination_ = sender_.IpDestination;
  std::string mainStatus_;
};

TEST_F(FormReceivePktsTest, TheWindowAsCreated) {
  EXPECT_EQ(form_->Name(), "FormReceivePkts");
  EXPECT_EQ(form_->Caption(), "Corvameter Packet Receiver");
  EXPECT_EQ(form_->HelpAnchor(), "#Receiver");
  // Echo is on from the start, in the box and in the capture side's switch alike.
  EXPECT_TRUE(form_->CheckBoxEcho.Checked());
  EXPECT_EQ(form_->CheckBoxEcho.Caption(), "Send packets back to sender");
  EXPECT_TRUE(access_->Switches().EchoOn.load());
  // The interval is in seconds, from 1 to 999, and starts at 10.
  EXPECT_EQ(form_->SpinEditReceiverInterval.Value(), 10);
  EXPECT_EQ(form_->SpinEditReceiverInterval.MinValue(), 1);
  EXPECT_EQ(form_->SpinEditReceiverInterval.MaxValue(), 999);
  EXPECT_FALSE(form_->BtnStopReceive.Enabled());
  EXPECT_EQ(Stats().LastSourceMac, NoMac);
  EXPECT_EQ(Stats().LastSourceIp, NoIp);
  EXPECT_FALSE(access_->Switches().Counting.load());
}

TEST_F(FormReceivePktsTest, StartAndStop) {
  // Left-overs of an earlier test and of the capture side.
  access_->Queues().PutFrameRecord(Record(99));
  access_->Dispatch().BroadcastsSinceStart = 17;
  access_->Switches().Reception.BoxResets = 3;
  // The animation box makes the start also call StartAnimation.
  conf_->CheckBoxAnimation.SetChecked(true);

  form_->BtnStartReceiveClick();
  EXPECT_TRUE(form_->Running());
  EXPECT_TRUE(access_->Switches().Counting.load());
  EXPECT_TRUE(access_->AdapterOpen());
  EXPECT_FALSE(form_->BtnStartReceive.Enabled());
  EXPECT_TRUE(form_->BtnStopReceive.Enabled());
  // Start empties the left-over queue and sets the broadcast and box-reset counters back to zero.
  EXPECT_TRUE(access_->Queues().IsFrameQueueEmpty());
  EXPECT_EQ(access_->Dispatch().BroadcastsSinceStart.load(), 0u);
  EXPECT_EQ(access_->Switches().Reception.BoxResets.load(), 0u);
  EXPECT_EQ(form_->LblReceiverState.Caption(), "--- Receiver active ---");
  EXPECT_EQ(form_->LblReceiverState.Color(), 0xFF0000u);
  // The start's port calls, in this order.
  EXPECT_EQ(calls_, (std::vector<std::string>{"ApplyEchoSwitch", "StartFrameRecordTimer", "StartAnimation"}));
  EXPECT_EQ(frameNumLog_, std::vector<std::string>{"Received Frame numbers:"});
  // All five graphs are reset at start.
  EXPECT_EQ(graphs_.Resets,
            (std::vector<TReceiverGraph>{TReceiverGraph::ReceivedPercentage, TReceiverGraph::PacketDelays,
                                         TReceiverGraph::ReceivedSequence, TReceiverGraph::JitterPerInterval,
                                         TReceiverGraph::DelayPerInterval}));
  EXPECT_TRUE(form_->TimerInterval()->Active());
  EXPECT_TRUE(form_->TimerBroadcastRate()->Active());
  EXPECT_EQ(form_->LblLastDelay.Caption(), "---");
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"Receiver_Status", "", "Receiver started."}}));

  calls_.clear();
  // With a file transfer active, the stop ends the reception and deletes the file.
  access_->Switches().Reception.FileTransferActive = true;
  form_->BtnStopReceiveClick();
  EXPECT_FALSE(form_->Running());
  EXPECT_FALSE(access_->Switches().Counting.load());
  EXPECT_FALSE(access_->AdapterOpen());
  // One close check, and the fake closes since nothing is sending or counting and the adapter is
  // not held.
  EXPECT_EQ(access_->CloseChecks, 1);
  EXPECT_TRUE(form_->BtnStartReceive.Enabled());
  EXPECT_FALSE(form_->BtnStopReceive.Enabled());
  EXPECT_FALSE(form_->TimerInterval()->Active());
  EXPECT_FALSE(form_->TimerBroadcastRate()->Active());
  EXPECT_EQ(form_->LblReceiverState.Caption(), "--- Inactive ---");
  EXPECT_EQ(form_->LblReceiverState.Color(), 0x008000u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"StopAnimationIfIdle", "ApplyEchoSwitch", "ResetMainButtons",
                                              "EndFileReception(delete)"}));
  // The stop shows one delay and one jitter distribution for the whole test.
  EXPECT_EQ(graphs_.DelayDistributions.size(), 1u);
  EXPECT_EQ(graphs_.JitterDistributions.size(), 1u);
  EXPECT_EQ(std::get<2>(Entries().back()), "Receiver stopped.");

  // A second stop only closes an interval.
  calls_.clear();
  form_->BtnStopReceiveClick();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(FormReceivePktsTest, StartFailsWhenTheAdapterCannotOpen) {
  // The fake adapter refuses to open.
  access_->CanOpen = false;
  form_->BtnStartReceiveClick();
  EXPECT_FALSE(form_->Running());
  EXPECT_FALSE(access_->Switches().Counting.load());
  EXPECT_TRUE(form_->BtnStartReceive.Enabled());
  EXPECT_FALSE(form_->BtnStopReceive.Enabled());
  EXPECT_EQ(form_->StatusBar.Caption(), "Adapter open failed");
  EXPECT_EQ(Entries(),
            (std::vector<Entry>{{"Prg_Error", "", "Error opening NDIS interface while starting receiver."}}));
  EXPECT_FALSE(form_->TimerInterval()->Active());
  // A failed start calls no port.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(FormReceivePktsTest, RecordsBecomeCountsLabelsAndGraphPoints) {
  // Gap messages reach the program log only with this switch.
  conf_->CheckBoxShowLogmessagesMissingPackets.SetChecked(true);
  form_->BtnStartReceiveClick();
  // The first frame of a new source only names it.
  form_->ProcessFrameRecord(Record(40, kPeerMac, kPeerIp));
  EXPECT_EQ(std::get<2>(Entries().back()),
            "Receiving from address has changed from <No Address> to 020000000001 10.0.0.1");
  EXPECT_EQ(Stats().LastSourceIp, kPeerIp);
  EXPECT_EQ(Stats().SourceText, "10.0.0.1");
  // Frame 0 is the reference; 1 and 2 follow without a gap, 5 comes after 3 and 4 were lost, and 6
  // follows: four counted, two lost, gaps 0, 0, 2, 0, and "Ok before: 2" for the two frames in a
  // row before the gap.
  for (const uint32_t n : {0u, 1u, 2u, 5u, 6u}) form_->ProcessFrameRecord(Record(n, kPeerMac, kPeerIp));

  EXPECT_EQ(Stats().FramesReceived, 4u);
  EXPECT_EQ(Stats().FramesLost, 2u);
  EXPECT_EQ(Stats().LastFrameNumber, 6u);
  EXPECT_EQ(graphs_.Gaps, (std::vector<uint16_t>{0, 0, 2, 0}));
  EXPECT_EQ(Entries().back(), (Entry{"Receiver_Status", "10.0.0.1", "Missing: 2 Packet(s); Ok before: 2"}));
  EXPECT_TRUE(resultLog_.empty());  // no sequence runs

  access_->Dispatch().LastFrameLength = 100;
  access_->Switches().Reception.EchoedFrames = 12;
  access_->Switches().Reception.BoxResets = 1;
  form_->TimerDisplayTimer();
  // The tick's count covers all six records, the naming and the reference one included, and is
  // then reset to 0.
  EXPECT_EQ(form_->LblFramesThisTick.Caption(), "6");
  EXPECT_EQ(Stats().FramesThisTick, 0u);
  EXPECT_EQ(form_->LblFramesReceived.Caption(), "4");
  EXPECT_EQ(form_->LblFramesLost.Caption(), "2");
  EXPECT_EQ(form_->LblMaxLostInARow.Caption(), "2");
  EXPECT_EQ(form_->LblLastLostInARow.Caption(), "2");
  EXPECT_EQ(form_->LblLastFrameNumber.Caption(), "6");
  EXPECT_EQ(form_->LblLastFrameLength.Caption(), "100");
  EXPECT_EQ(form_->LblSource.Caption(), "10.0.0.1");
  EXPECT_EQ(form_->LblEchoedFrames.Caption(), "12");
  EXPECT_TRUE(form_->LblBoxResets.Visible());
  EXPECT_EQ(form_->LblBoxResets.Caption(), "Ethernet Box Resets: 1");
  // 4 of 6 frames is 66.7 %, shown as 67.
  EXPECT_EQ(form_->GaugeReceived.Value(), 67);
  // No own frame came back, so the connection counts no packets.
  EXPECT_EQ(form_->LblConnection.Caption(), "0 Packets");

  // While a sequence runs, a gap also goes to the results log.
  runner_.Running = true;
  // Virtual time moves half a second, still within the second shown in the results line.
  time_.Advance(500);
  // After 6, frames 7 and 8 are missing and 5 and 6 came in a row before them, so the text is the
  // same as the earlier one.
  form_->ProcessFrameRecord(Record(9, kPeerMac, kPeerIp));
  EXPECT_EQ(resultLog_, std::vector<std::string>{"10:00:00 Missing: 2 Packet(s); Ok before: 2"});
}

TEST_F(FormReceivePktsTest, MissingFramesReachBothLogsOnlyWithTheirSwitch) {
  // Each case sets the log switch and whether a sequence runs.
  const struct { bool logSwitch, sequenceRuns; } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  form_->BtnStartReceiveClick();
  form_->ProcessFrameRecord(Record(1000, kPeerMac, kPeerIp));  // names the source
  uint32_t number = 0;
  form_->ProcessFrameRecord(Record(number, kPeerMac, kPeerIp));  // the reference
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "switch " << c.logSwitch << ", sequence " << c.sequenceRuns);
    conf_->CheckBoxShowLogmessagesMissingPackets.SetChecked(c.logSwitch);
    runner_.Running = c.sequenceRuns;
    resultLog_.clear();
    const std::size_t entriesBefore = Entries().size();
    number += 3;  // two frames missing
    form_->ProcessFrameRecord(Record(number, kPeerMac, kPeerIp));

    const std::vector<Entry> entries = Entries();
    // A log entry appears only with the switch on, whether a sequence runs or not.
    ASSERT_EQ(entries.size(), entriesBefore + (c.logSwitch ? 1 : 0));
    if (c.logSwitch) {
      EXPECT_EQ(std::get<0>(entries.back()), "Receiver_Status");
      EXPECT_EQ(std::get<1>(entries.back()), "10.0.0.1");
      EXPECT_EQ(std::get<2>(entries.back()).rfind("Missing: 2 Packet(s); Ok before: ", 0), 0u)
          << std::get<2>(entries.back());
    }
    // The results log gets the line only with both the switch on and a sequence running.
    if (c.logSwitch && c.sequenceRuns) {
      ASSERT_EQ(resultLog_.size(), 1u);
      EXPECT_EQ(resultLog_[0].rfind("10:00:00 Missing: 2 Packet(s); Ok before: ", 0), 0u) << resultLog_[0];
    } else {
      EXPECT_TRUE(resultLog_.empty()) << resultLog_.front();
    }
  }
  // Whatever went to the logs, the gaps were counted.
  EXPECT_EQ(Stats().FramesLost, 8u);
}

TEST_F(FormReceivePktsTest, FramesThisTickCountsEveryRecordWithinOneTick) {
  form_->BtnStartReceiveClick();
  // The first record only names the source, yet the tick count includes it with the other two.
  Feed({0, 1, 2});
  form_->TimerDisplayTimer();
  EXPECT_EQ(form_->LblFramesThisTick.Caption(), "3");
  form_->TimerDisplayTimer();
  // The count starts again at zero with each tick.
  EXPECT_EQ(form_->LblFramesThisTick.Caption(), "0");
}

TEST_F(FormReceivePktsTest, TheDisplayTickCountsWhatWaitsInTheWindow) {
  // A receive window of 10 holds records back before they are counted.
  conf_->SpinEditReceiveWindowSize.SetValue(10);
  form_->BtnStartReceiveClick();
  Feed({0, 0, 1, 3, 2});  // the source, then four numbers
  // Nothing is counted while the records wait in the window.
  EXPECT_EQ(Stats().FramesReceived, 0u);
  time_.Advance(5000);
  // After five seconds the tick counts the three waiting records, and the out-of-order 3 then 2
  // gives no loss.
  form_->TimerDisplayTimer();
  EXPECT_EQ(Stats().FramesReceived, 3u);
  EXPECT_EQ(Stats().FramesLost, 0u);
  EXPECT_EQ(form_->LblFramesReceived.Caption(), "3");
  EXPECT_GT(Stats().LastReceiptTime, 46371.0);
}

TEST_F(FormReceivePktsTest, OwnFramesGiveDelays) {
  form_->CheckBoxUpdateDelayChart.SetChecked(true);
  // The menu item toggles, so one click turns delay logging on.
  form_->MenuItemLogTimeDelay.Click();
  EXPECT_TRUE(form_->MenuItemLogTimeDelay.Checked());
  form_->BtnStartReceiveClick();
  form_->ProcessFrameRecord(Record(0));  // the source
  form_->ProcessFrameRecord(Echoed(1, 5000, 9));
  form_->ProcessFrameRecord(Echoed(2, 5020, 0));
  form_->ProcessFrameRecord(Echoed(3, 5040, 20));
  // The foreign originator's 500 ms delay must not enter any figure.
  TFrameRecord foreign = Echoed(4, 5060, 500);
  foreign.OriginatorMac = kOtherMac;
  form_->ProcessFrameRecord(foreign);

  EXPECT_EQ(Stats().DelayCount, 3u);
  EXPECT_EQ(Stats().MinDelay, 0u);
  EXPECT_EQ(Stats().MaxDelay, 20u);
  EXPECT_EQ(Stats().AvgDelay, 10u);  // 29 / 3
  EXPECT_EQ(Stats().LastOriginatorMac, kOwnMac);
  EXPECT_EQ(graphs_.Delays, (std::vector<double>{9, 0, 20}));
  // The last entry is for packet 3: the foreign frame added no delay entry.
  EXPECT_EQ(Entries().back(), (Entry{"Receiver_Status", "020000000001", "Packet 3 Delay: 20ms."}));
  form_->TimerDisplayTimer();
  EXPECT_EQ(form_->LblLastDelay.Caption(), "20");
  EXPECT_EQ(form_->LblMinDelay.Caption(), "0");
  EXPECT_EQ(form_->LblMaxDelay.Caption(), "20");
  EXPECT_EQ(form_->LblAvgDelay.Caption(), "10");
  // Without an IP source the connection names only the own and the peer MAC address.
  EXPECT_EQ(form_->LblConnection.Caption(), "2 Packets 02000000000A <--> 020000000001");

  // A source with an IPv4 address: the connection names it too.
  form_->ProcessFrameRecord(Record(5, kOtherMac, kPeerIp));
  // An own frame from a source with an IPv4 address, with a 1 ms delay.
  TFrameRecord overIp = Echoed(6, 5100, 1);
  overIp.SourceMac = kOtherMac;
  overIp.SourceIp = kPeerIp;
  form_->ProcessFrameRecord(overIp);
  form_->TimerDisplayTimer();
  EXPECT_EQ(form_->LblConnection.Caption(), "3 Packets 02000000000A <--> 020000000002 (10.0.0.1)");
}

// Own frames whose send time the sender kept also give round trips in microseconds,
// from the kept time to the capture's time stamp; the millisecond figures are the same
// as without them.
TEST_F(FormReceivePktsTest, OwnFramesWithAKeptSendTimeGiveRoundTripsInMicroseconds) {
  // A microsecond time base; only differences from it matter.
  constexpr uint64_t t0 = 1'765'000'000'000'000ull;
  TSendTimes times;
  struct Frame {
    const char* what;
    TFrameRecord record;
    uint64_t keptUs;      // 0: the sender kept nothing
    uint64_t capturedUs;  // 0: no capture time stamp
  };
  const auto echoed = [](uint32_t n, uint32_t receiveTime, uint32_t delay, const TMacAddress& originator) {
    TFrameRecord r = Echoed(n, receiveTime, delay);
    r.OriginatorMac = originator;
    return r;
  };
  // Only frames 1, 2 and 7 give microsecond round trips, 300, 1700 and 1000 us; the other four are
  // left out for the reason each one names.
  const std::vector<Frame> frames = {
      {"counted: 300 us", echoed(1, 5000, 0, kOwnMac), t0, t0 + 300},
      {"counted: 1700 us", echoed(2, 5020, 1, kOwnMac), t0 + 20000, t0 + 21700},
      {"no send time kept", echoed(3, 5040, 0, kOwnMac), 0, t0 + 40400},
      {"no capture time stamp", echoed(4, 5060, 0, kOwnMac), t0 + 60000, 0},
      {"another sender's frame", echoed(5, 5080, 0, kOtherMac), t0 + 80000, t0 + 80200},
      {"back before it went out", echoed(6, 5100, 0, kOwnMac), t0 + 100000, t0 + 99000},
      {"counted: 1000 us", echoed(7, 5120, 0, kOwnMac), t0 + 120000, t0 + 121000},
  };
  std::vector<TFrameRecord> records;
  for (const Frame& f : frames) {
    // Kept times are stored by frame number and millisecond send time; a 0 in keptUs keeps
    // nothing.
    if (f.keptUs != 0) times.Record(f.record.FrameNumber, f.record.SendTime, f.keptUs);
    TFrameRecord r = f.record;
    // The capture stamp goes on a copy, so the same records can be fed again in the second run.
    r.ReceiveTimeUs = f.capturedUs;
    records.push_back(r);
  }
  // A frame of an earlier test with a number the sender has used again since.
  TFrameRecord stale = echoed(8, 3000, 0, kOwnMac);
  stale.ReceiveTimeUs = t0 + 140500;
  // Number 8 is kept with send time 5140 while the stale record's send time is 3000, and the
  // microsecond count below stays at 3, so the stale frame adds no round trip.
  times.Record(8, 5140, t0 + 140000);
  records.push_back(stale);

  // The source is known before the first start, so that both runs count alike.
  form_->ProcessFrameRecord(Record(0));
  form_->SetSendTimes(&times);
  // Each start clears the figures, so the second run below can be compared with this one.
  form_->BtnStartReceiveClick();
  for (const TFrameRecord& r : records) form_->ProcessFrameRecord(r);
  // The display tick brings the average up to date while the test runs.
  EXPECT_EQ(Stats().AvgDelayUs, 0u);
  form_->TimerDisplayTimer();
  EXPECT_EQ(Stats().AvgDelayUs, 1000u);
  form_->BtnStopReceiveClick();
  // Copied, because the second run changes the stats in place.
  const TReceiverStats withTimes = Stats();

  EXPECT_EQ(withTimes.DelayUsCount, 3u);
  // 300 + 1700 + 1000.
  EXPECT_EQ(withTimes.DelayUsSum, 3000u);
  EXPECT_EQ(withTimes.MinDelayUs, 300u);
  EXPECT_EQ(withTimes.MaxDelayUs, 1700u);
  EXPECT_EQ(withTimes.AvgDelayUs, 1000u);
  EXPECT_EQ(withTimes.AvgJitterUs, 467u);  // (700 + 700 + 0) / 3

  // The same records without kept send times: the same millisecond figures.
  form_->SetSendTimes(nullptr);
  form_->BtnStartReceiveClick();
  for (const TFrameRecord& r : records) form_->ProcessFrameRecord(r);
  form_->BtnStopReceiveClick();
  const TReceiverStats& without = Stats();
  EXPECT_EQ(without.DelayUsCount, 0u);
  EXPECT_EQ(without.AvgDelayUs, 0u);
  EXPECT_EQ(without.DelayCount, withTimes.DelayCount);
  EXPECT_EQ(without.DelaySum, withTimes.DelaySum);
  EXPECT_EQ(without.MinDelay, withTimes.MinDelay);
  EXPECT_EQ(without.MaxDelay, withTimes.MaxDelay);
  EXPECT_EQ(without.AvgDelay, withTimes.AvgDelay);
  EXPECT_EQ(without.AvgJitter, withTimes.AvgJitter);
  EXPECT_EQ(without.MaxJitter, withTimes.MaxJitter);
  EXPECT_EQ(without.DelayClasses, withTimes.DelayClasses);
  EXPECT_EQ(without.FramesReceived, withTimes.FramesReceived);
  // Frames 1 to 4 and 6 to 8 are own frames, the stale one included; frame 5 has another
  // originator.
  EXPECT_EQ(withTimes.DelayCount, 7u);  // every own frame
}

TEST_F(FormReceivePktsTest, AStartFrameWhileRunningRestartsTheDelayWatch) {
  runner_.Running = true;
  // With a 100 ms threshold, the 8000 ms gap after the restart would otherwise count.
  runner_.PseudoLossThreshold = 100;
  form_->BtnStartReceiveClick();
  form_->ProcessFrameRecord(Record(0));
  form_->ProcessFrameRecord(Echoed(1, 1000, 5));
  EXPECT_EQ(Stats().LastRxTime, 1000u);
  TFrameRecord start = Record(0);
  // A record flagged as start frame.
  start.StartFrame = 1;
  form_->ProcessFrameRecord(start);
  EXPECT_EQ(mainStatus_, "Receiver start at 10:00:00");
  EXPECT_EQ(Entries().back(), (Entry{"Receiver_Status", "020000000001", "Restart Packet received."}));
  // The restart clears the last receive time, so the gap check starts anew from the next frame.
  EXPECT_EQ(Stats().LastRxTime, 0u);
  // A late frame after the restart is no pseudo loss.
  form_->ProcessFrameRecord(Echoed(2, 9000, 5));
  EXPECT_EQ(Stats().PseudoLossCount, 0u);
}

TEST_F(FormReceivePktsTest, PseudoLossWhileASequenceRuns) {
  // With the threshold below, these add up to the 120 ms the comment in the loop calls the
  // allowance.
  conf_->MaxDelayWithNetworkCard = 20;
  runner_.PseudoLossThreshold = 100;
  const struct {
    bool running;
    uint32_t expected;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.running);
    runner_.Running = c.running;
    form_->BtnStartReceiveClick();
    form_->ProcessFrameRecord(Record(0));
    // Gaps of 120 ms (at the allowance) and 121 ms (above it).
    for (const auto& [n, t] : {std::pair{1u, 1000u}, {2u, 1120u}, {3u, 1241u}}) {
      form_->ProcessFrameRecord(Echoed(n, t, 5));
    }
    EXPECT_EQ(Stats().PseudoLossCount, c.expected);
    form_->BtnStopReceiveClick();
  }
}

TEST_F(FormReceivePktsTest, GaugesRoundHalvesToTheEvenNeighbour) {
  const struct {
    uint32_t received, lost;
    int gauge;
  } cases[] = {{1, 7, 12}, {3, 5, 38}, {5, 3, 62}, {7, 1, 88}, {1, 1, 50}, {2, 1, 67}, {0, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.received << " of " << c.received + c.lost);
    // Totals and interval counts are set alike so that both gauges take the same figures.
    TReceiverStats& s = form_->Stats();
    s.FramesReceived = s.IntervalReceived = c.received;
    s.FramesLost = s.IntervalLost = c.lost;
    // The display tick sets the total gauge, the interval close the interval gauge.
    form_->TimerDisplayTimer();
    form_->CloseInterval(false);
    EXPECT_EQ(form_->GaugeReceived.Value(), c.gauge);
    EXPECT_EQ(form_->GaugeIntervalReceived.Value(), c.gauge);
  }
}

TEST_F(FormReceivePktsTest, EchoOnlyModeFeedsNoStatistics) {
  // In echo-only mode the records only mark that something was received.
  access_->Switches().EchoOnly = true;
  form_->BtnStartReceiveClick();
  Feed({0, 0, 1, 2});
  EXPECT_TRUE(Stats().SomethingReceived);
  EXPECT_EQ(Stats().FramesThisTick, 0u);
  EXPECT_EQ(Stats().FramesReceived, 0u);
  EXPECT_EQ(Stats().LastSourceMac, NoMac);
  // Showing the window ends the echo-only mode.
  form_->Show();
  EXPECT_FALSE(access_->Switches().EchoOnly.load());
  Feed({3, 4, 5});
  // 3 names the source and 4 is the reference, so only 5 is counted.
  EXPECT_EQ(Stats().FramesReceived, 1u);
}

TEST_F(FormReceivePktsTest, BroadcastRateAndLoss) {
  form_->BtnStartReceiveClick();
  Feed({0, 0, 1, 2, 3});  // 3 frames received
  access_->Dispatch().BroadcastsForRate = 7;
  // One 100 ms broadcast tick: 7 broadcasts give a maximum rate of 70, and the counter is read and
  // cleared.
  time_.Advance(100);
  EXPECT_EQ(Stats().MaxBroadcastRate, 70u);
  EXPECT_EQ(access_->Dispatch().BroadcastsForRate.load(), 0u);
  // No broadcast loss while the load is not considered.
  EXPECT_EQ(Stats().BroadcastLoss, 0.0);

  // Broadcast load is now taken into account, with a device limit of 50 and a type delay of 40.
  runner_.CheckBoxConsiderBroadcastLoad = true;
  runner_.BroadcastDeviceMaxLoad = 50;
  runner_.TypeDelay = 40;
  access_->Dispatch().BroadcastsForRate = 6;
  time_.Advance(100);
  EXPECT_DOUBLE_EQ(Stats().BroadcastLoss, 2.5);
  access_->Dispatch().BroadcastsForRate = 6;
  time_.Advance(100);
  EXPECT_DOUBLE_EQ(Stats().BroadcastLoss, 3.0);  // at most the frames received
  form_->BtnStopReceiveClick();
  access_->Dispatch().BroadcastsForRate = 20;
  // After the stop the rate tick no longer runs, so the 20 broadcasts leave the maximum unchanged.
  time_.Advance(100);
  EXPECT_EQ(Stats().MaxBroadcastRate, 70u);
}

TEST_F(FormReceivePktsTest, IntervalsGiveGraphPointsAndTheStopGivesTheTestJitter) {
  form_->SpinEditReceiverInterval.SetValue(2);
  form_->BtnStartReceiveClick();
  EXPECT_EQ(form_->TimerInterval()->Interval(), 2000u);
  // At start the label shows the span of one interval ending now.
  EXPECT_EQ(form_->LblInterval.Caption(), "09:59:58 - 10:00:00");
  EXPECT_TRUE(graphs_.Percentages.empty());
  EXPECT_TRUE(graphs_.DelayDistributions.empty());

  Feed({0, 0});  // the source, then the reference
  // Frames 1 to 3 come back with delays of 10, 20 and 30 ms.
  for (const auto& [n, d] : {std::pair{1u, 10u}, {2u, 20u}, {3u, 30u}})
    form_->ProcessFrameRecord(Echoed(n, 100 * n, d));
  form_->ProcessFrameRecord(Record(5));  // frame 4 is missing
  // One interval closes: frames 1, 2, 3 and 5 received and 4 lost make 80 %, and the interval
  // counts are cleared.
  time_.Advance(2000);
  EXPECT_EQ(form_->LblInterval.Caption(), "10:00:00 - 10:00:02");
  EXPECT_EQ(form_->LblIntervalReceived.Caption(), "4");
  EXPECT_EQ(form_->LblIntervalLost.Caption(), "1");
  EXPECT_EQ(form_->GaugeIntervalReceived.Value(), 80);
  EXPECT_EQ(graphs_.Percentages, std::vector<double>{80});
  EXPECT_EQ(Stats().IntervalReceived, 0u);
  EXPECT_EQ(form_->LblIntervalMinJitter.Caption(), "0");
  EXPECT_EQ(form_->LblIntervalMaxJitter.Caption(), "10");
  EXPECT_EQ(form_->LblIntervalAvgJitter.Caption(), "7");
  EXPECT_EQ(graphs_.Jitter, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 10}}));
  // Interval delays: average (10 + 20 + 30) / 3 = 20, maximum 30.
  EXPECT_EQ(graphs_.IntervalDelays, (std::vector<std::pair<uint32_t, uint32_t>>{{20, 30}}));
  ASSERT_EQ(graphs_.DelayDistributions.size(), 1u);
  EXPECT_EQ(graphs_.DelayDistributions[0][3], 1u);  // 10 ms: below 15
  EXPECT_EQ(graphs_.DelayDistributions[0][5], 1u);  // 20 ms: below 30
  EXPECT_EQ(graphs_.DelayDistributions[0][6], 1u);  // 30 ms: below 40
  EXPECT_EQ(graphs_.JitterDistributions[0][7], 1u);

  // An empty interval: 0 % received, no jitter.
  time_.Advance(2000);
  EXPECT_EQ(graphs_.Percentages, (std::vector<double>{80, 0}));
  // With no samples the jitter labels show dashes.
  EXPECT_EQ(form_->LblIntervalMinJitter.Caption(), "---");

  // A 60 ms frame in the third interval, just before the stop.
  form_->ProcessFrameRecord(Echoed(6, 5000, 60));
  form_->BtnStopReceiveClick();
  EXPECT_EQ(graphs_.Percentages.size(), 2u);  // the stop's interval close has no points
  EXPECT_EQ(Stats().AvgDelay, 30u);           // 10, 20, 30, 60
  EXPECT_EQ(Stats().MinJitter, 0u);
  EXPECT_EQ(Stats().MaxJitter, 30u);
  EXPECT_EQ(Stats().AvgJitter, 15u);
  // The two interval closes and the stop each show a delay distribution.
  EXPECT_EQ(graphs_.DelayDistributions.size(), 3u);
  uint32_t jitterIntervals = 0;
  for (const uint32_t c : Stats().JitterClasses) jitterIntervals += c;
  EXPECT_EQ(jitterIntervals, 2u);  // the two intervals with samples
}

TEST_F(FormReceivePktsTest, FrameNumberLogIsStartedAnewAfter1000Lines) {
  // One click turns frame number logging on.
  form_->MenuItemLogFrameNumbers.Click();
  form_->BtnStartReceiveClick();
  form_->ProcessFrameRecord(Record(0));
  Feed({1, 2});
  // The header, then one line per counted number with the time.
  EXPECT_EQ(frameNumLog_, (std::vector<std::string>{"Received Frame numbers:", "10:00:00 : 1", "10:00:00 : 2"}));
  for (uint32_t n = 3; n <= 1000; ++n) form_->ProcessFrameRecord(Record(n));
  // The header and a thousand numbers; the next record starts the log anew with just the header
  // and its own line.
  EXPECT_EQ(frameNumLog_.size(), 1001u);
  form_->ProcessFrameRecord(Record(1001));
  EXPECT_EQ(frameNumLog_, (std::vector<std::string>{"Received Frame numbers:", "10:00:00 : 1001"}));
}

TEST_F(FormReceivePktsTest, TheMinimalDelayTestHearsOfEveryCountedRecord) {
  form_->BtnStartReceiveClick();
  determine_.Active = true;
  form_->ProcessFrameRecord(Record(0));  // a new source: not yet
  EXPECT_FALSE(determine_.AnswerReceived);
  form_->ProcessFrameRecord(Record(1));
  // The next record tells the minimal-delay state that an answer came.
  EXPECT_TRUE(determine_.AnswerReceived);
}

TEST_F(FormReceivePktsTest, GraphsOpenAtStartAsTheSettingsSay) {
  const struct {
    const char* name;
    bool sequence;
    bool measuring;
    std::vector<TReceiverGraph> opened;
  } cases[] = {
      {"single test: the defaults",
       false,
       false,
       {TReceiverGraph::ReceivedSequence, TReceiverGraph::ReceivedPercentage}},
      {"sequence: its own boxes", true, false, {TReceiverGraph::PacketDelays, TReceiverGraph::JitterPerInterval}},
      {"loopback measurement", false, true, {}},
  };
  // Both profile-start graphs and the receiver-start delay graph are asked for.
  conf_->CheckBoxAutoOpenDelayGraphOnProfileStart.SetChecked(true);
  conf_->CheckBoxAutoOpenJitterGraphOnProfileStart.SetChecked(true);
  conf_->CheckBoxAutoOpenDelayGraphOnReceiverStart.SetChecked(true);  // but no delay chart wanted
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    graphs_.Opened.clear();
    // With the delay chart off, the receiver-start delay graph does not open in a single test.
    form_->CheckBoxUpdateDelayChart.SetChecked(false);
    runner_.Running = c.sequence;
    conf_->MeasuringDelay = c.measuring;
    form_->BtnStartReceiveClick();
    // The opened graphs, in order, for each case.
    EXPECT_EQ(graphs_.Opened, c.opened);
    form_->BtnStopReceiveClick();
  }
  // The sequence's delay graph switched the delay chart on and the display timer with it.
  runner_.Running = true;
  conf_->MeasuringDelay = false;
  form_->BtnStartReceiveClick();
  EXPECT_TRUE(form_->CheckBoxUpdateDelayChart.Checked());
  EXPECT_TRUE(form_->TimerDisplay()->Active());
}

TEST_F(FormReceivePktsTest, ShowHideAndTheSenderRunning) {
  form_->Show();
  // Showing starts the display timer.
  EXPECT_TRUE(form_->TimerDisplay()->Active());
  EXPECT_EQ(form_->LblReceiverState.Caption(), "--- Inactive ---");
  form_->BtnStartReceiveClick();
  form_->Hide();
  // Hiding stops the display and interval timers while the receiver keeps running.
  EXPECT_FALSE(form_->TimerDisplay()->Active());
  EXPECT_FALSE(form_->TimerInterval()->Active());
  // Shown again while running: the intervals go on, with the setting as it is now.
  form_->SpinEditReceiverInterval.SetValue(30);
  form_->Show();
  EXPECT_TRUE(form_->TimerInterval()->Active());
  // 30 seconds, taken from the control at Show.
  EXPECT_EQ(form_->TimerInterval()->Interval(), 30000u);

  // With the sender running as well, the state label changes, the start, stop and echo controls
  // are hidden and the window loses the echo group's height.
  access_->Switches().Sending = true;
  form_->UpdateReceiverLabels();
  EXPECT_EQ(form_->LblReceiverState.Caption(), "--- Sender and Receiver active ---");
  EXPECT_FALSE(form_->BtnStartReceive.Visible());
  EXPECT_FALSE(form_->BtnStopReceive.Visible());
  EXPECT_FALSE(form_->CheckBoxEcho.Visible());
  EXPECT_EQ(form_->Height(), TFormReceivePkts::WindowHeight - TFormReceivePkts::EchoGroupHeight);
  access_->Switches().Sending = false;
  form_->UpdateReceiverLabels();
  // Back to the full height once sending ends.
  EXPECT_TRUE(form_->CheckBoxEcho.Visible());
  EXPECT_EQ(form_->Height(), TFormReceivePkts::WindowHeight);
  EXPECT_EQ(form_->LblReceiverState.Caption(), "--- Receiver active ---");
}

TEST_F(FormReceivePktsTest, IpDestinationsHaveNoEchoSwitch) {
  ipDestination_ = true;
  form_->Show();
  // For an IP destination the echo is switched off and hidden, box and group alike.
  EXPECT_FALSE(form_->CheckBoxEcho.Checked());
  EXPECT_FALSE(access_->Switches().EchoOn.load());
  EXPECT_FALSE(form_->CheckBoxEcho.Visible());
  EXPECT_FALSE(form_->GroupBoxEcho.Visible());
  // The switch change is applied once.
  EXPECT_EQ(calls_, std::vector<std::string>{"ApplyEchoSwitch"});
  form_->Hide();
  ipDestination_ = false;
  form_->Show();
  EXPECT_TRUE(form_->CheckBoxEcho.Visible());
  // Checking the box switches the capture side's echo on at once.
  form_->CheckBoxEcho.SetChecked(true);
  EXPECT_TRUE(access_->Switches().EchoOn.load());
}

TEST_F(FormReceivePktsTest, ClosingStopsEverything) {
  form_->Show();
  form_->BtnStartReceiveClick();
  calls_.clear();
  // An open file transfer is ended with deletion on close.
  access_->Switches().Reception.FileTransferOpen = true;
  form_->FormClose();
  EXPECT_FALSE(form_->Visible());
  EXPECT_FALSE(form_->Running());
  EXPECT_FALSE(access_->Switches().Counting.load());
  EXPECT_FALSE(access_->AdapterOpen());
  // The graph windows are closed once.
  EXPECT_EQ(graphs_.Closed, 1);
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_[0], "StopEchoAndFrameRecordTimers");
  EXPECT_EQ(calls_[1], "EndFileReception(delete)");
  EXPECT_FALSE(form_->TimerDisplay()->Active());
}

TEST_F(FormReceivePktsTest, SettingsAreStoredUnderTheReceiveSection) {
  ASSERT_TRUE(settings_.SaveSettings().Ok);
  IniFile ini(settings_.SettingsFile());
  ASSERT_TRUE(ini.Load());
  // Booleans are stored as 1 and 0.
  EXPECT_EQ(ini.ReadString("Receive", "Echo", ""), "1");
  EXPECT_EQ(ini.ReadString("Receive", "IntervalM", ""), "10");
  EXPECT_EQ(ini.ReadString("Receive", "EnableDelayChart", ""), "0");

  WriteFile(settings_.SettingsFile(), "[Receive]\nEcho=0\nIntervalM=25\nEnableDelayChart=1\n");
  ASSERT_TRUE(settings_.LoadSettings().Ok);
  EXPECT_FALSE(form_->CheckBoxEcho.Checked());
  EXPECT_FALSE(access_->Switches().EchoOn.load());
  EXPECT_EQ(form_->SpinEditReceiverInterval.Value(), 25);
  // The loaded interval of 25 seconds reaches the timer as 25000 ms.
  EXPECT_EQ(form_->TimerInterval()->Interval(), 25000u);
  EXPECT_TRUE(form_->CheckBoxUpdateDelayChart.Checked());

  // A value out of range is refused and the one in force stays.
  WriteFile(settings_.SettingsFile(), "[Receive]\nIntervalM=abc\n");
  settings_.LoadSettings();
  // The unreadable value leaves 25 in place.
  EXPECT_EQ(form_->SpinEditReceiverInterval.Value(), 25);
}

}  // namespace
}  // namespace corv::testing
