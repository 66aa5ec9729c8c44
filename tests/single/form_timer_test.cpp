// The timer jobs fed through the real dispatch: echo, frame records, file reception and
// the animation.
#include "single/form_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "../packet/frame_maker.h"
#include "common/help.h"
#include "config/form_conf.h"
#include "fake_capture_access.h"
#include "fake_ports.h"
#include "results/program_log.h"
#include "support/configured_window_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// kOwn is the address the fake dispatch is given as its own in SetUp; the echo test expects the
// window title to show it as "020000000001".
const TMacAddress kOwn{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
// kPeer is the sender of the test frames: the length-mismatch texts name it as "0200000000AB".
const TMacAddress kPeer{{0x02, 0x00, 0x00, 0x00, 0x00, 0xAB}};
const TIpAddress kOwnIp{{10, 0, 0, 1}};
const TIpAddress kPeerIp{{10, 0, 0, 7}};

// Swaps bytes 0..5 with bytes 6..11, the two MAC addresses at the head of an Ethernet frame, and
// leaves every other byte alone. The frame is taken by value, so the caller's copy is unchanged.
// The frame needs at least 12 bytes.
std::vector<uint8_t> Exchanged(std::vector<uint8_t> frame) {
  for (int i = 0; i < 6; ++i) std::swap(frame[i], frame[i + 6]);
  return frame;
}

// A data frame of a file transfer: block number, the file's size and its bytes.
std::vector<uint8_t> FileBlock(const std::string& name, uint32_t number, uint32_t fileSize,
                               const std::vector<uint8_t>& data) {
  // The frame is never shorter than 96 bytes, so an empty or short block still makes a full-sized
  // frame. The flag `false` marks a data frame, where StartFrame passes `true`; the name rides in
  // the frame as with the start frame.
  std::vector<uint8_t> frame = RawTestFrame(
      Spec(kOwn, kPeer, kPeer, number, 0, std::max<std::size_t>(96, FileDataOffset + data.size()), false, name));
  // The file size is written lowest byte first: 3000 (0x0BB8) becomes B8 0B 00 00 at
  // FileSizeOffset.
  for (int i = 0; i < 4; ++i) frame[FileSizeOffset + i] = static_cast<uint8_t>(fileSize >> (8 * i));
  SetFilePart(frame, data);
  return frame;
}

// A start frame is block 0 of 100 bytes with the start flag set. With a name it switches the
// file-receive timer on; with the default empty name it switches it off again.
std::vector<uint8_t> StartFrame(const std::string& fileName = {}) {
  return RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 100, true, fileName));
}

// Gives every transfer distinct, reproducible content, so a misplaced or duplicated block shows up
// as a byte mismatch.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> data(n);
  // `i * 7` alone would repeat every 256 bytes, because 7 is odd; `i >> 8` adds one per 256 bytes.
  // With seed 3, byte 0 is 3 and byte 256 is (3 + 1792 + 1) mod 256 = 4.
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return data;
}

// Waits in real time (generously) for the echo thread; false on giving up.
template <typename Pred>
bool WaitFor(Pred pred) {
  // Up to 5000 polls 1 ms apart, about five seconds of real time. The last `pred()` also catches a
  // condition that became true during the final sleep.
  for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

// The receiver as the frame-record job sees it: keeps every record it was handed.
struct RecordingSink final : TFrameRecordSink {
  // Holds only a reference, so the vector must outlive the sink. The fixture declares processed_
  // before sink_ for that reason.
  explicit RecordingSink(std::vector<TFrameRecord>& records) : Records(records) {}
  void ProcessFrameRecord(const TFrameRecord& record) override { Records.push_back(record); }
  std::vector<TFrameRecord>& Records;
};

class FormTimerTest : public ConfiguredWindowTest {
 protected:
  // The receiver, sender and host doubles exist before SetUp runs, because they are members built
  // with the fixture.
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    // Moves the fake clock forward before the log and the timer are made.
    time_.Advance(5000);
    // Ends in "/" because every path below is built by plain concatenation, e.g. home_ +
    // "RcvFiles/" + name.
    home_ = dir_.string() + "/";
    log_ = std::make_unique<ProgramLog>(services_, home_);
    // Receiver messages must reach the grid for Logged to find the "Receiver_Status" rows. The
    // matching checkbox in the configuration is set as well.
    log_->Settings.ShowLogmessagesReceiver = true;
    InstallProgramLog(log_.get());
    // Keeps only the last text. mainStatus_ starts as "unset", so a test can tell "never set" from
    // "cleared to empty".
    SetMainStatusSink([this](const std::string& text) { mainStatus_ = text; });

    OpenConf();
    conf_->CheckBoxShowLogmessagesReceiver.SetChecked(true);
    access_ = std::make_unique<FakeCaptureAccess>(services_);
    access_->Dispatch().SetOwnMac(kOwn);
    access_->CheckIfOpenVantorAdapter();
    // Made last, after the access, the configuration, the sink and the runner state it is handed.
    // TearDown destroys it first.
    timer_ = std::make_unique<TFormTimer>(services_, *access_, sink_, *conf_, runner_, home_);

    // Connects the doubles below, so the timer jobs read running states and report statuses and
    // phases into fixture fields. The third port is left null.
    timer_->Connect(&receiver_, &sender_, nullptr);
    timer_->SetHost(host_.Ports());
  }
  void TearDown() override {
    // The timer goes before the program log is uninstalled, so no job still running can write to a
    // log that is gone.
    timer_.reset();
    InstallProgramLog(nullptr);
    SetMainStatusSink(nullptr);
    ConfiguredWindowTest::TearDown();
  }

  TCaptureSwitches& Switches() { return access_->Switches(); }
  TReceptionState& Reception() { return access_->Switches().Reception; }
  // Hands the frame to the fake dispatch the way a captured frame arrives, together with the
  // optional wire length.
  void Feed(const std::vector<uint8_t>& frame, uint32_t wireLength = 0) {
    Deliver(access_->Dispatch(), frame, wireLength);
  }
  // Log rows as "type|message".
  std::vector<std::string> LogRows() {
    std::vector<std::string> rows;
    Grid& grid = log_->Window().StringGridLog;
    // Row 0 is the header. Rows whose type cell is "-" are skipped. Column 0 holds the type and
    // column 3 the message.
    for (int r = 1; r < grid.RowCount(); ++r) {
      if (grid.Cell(0, r) != "-") rows.push_back(grid.Cell(0, r) + "|" + grid.Cell(3, r));
    }
    return rows;
  }
  bool Logged(const std::string& row) {
    const auto rows = LogRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  std::string ReceivePath(const std::string& name) { return home_ + "RcvFiles/" + name; }
  // A transfer: the start frame, its effects on the window thread, then the blocks.
  void Transfer(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks) {
    // Effects of a start frame are posted to the window thread, so RunPosted must come before the
    // blocks. Without it the file-receive timer is not yet on (see the start-frame test).
    Feed(StartFrame(name));
    time_.RunPosted();
    for (const auto& b : blocks) Feed(b);
    // Lets the timer jobs run on the fake clock, writing the blocks and finishing the file.
    time_.Advance(250);
  }
  std::vector<std::vector<uint8_t>> Blocks(const std::string& name, const std::vector<uint8_t>& content,
                                           std::size_t blockSize) {
    std::vector<std::vector<uint8_t>> blocks;
    uint32_t number = 0;
    // `|| blocks.empty()` forces one block even for empty content. Example: 3000 bytes with block
    // size 1400 gives blocks 0, 1 and 2 at offsets 0, 1400 and 2800, of 1400, 1400 and 200 bytes;
    // each block carries the whole size, 3000.
    for (std::size_t at = 0; at < content.size() || blocks.empty(); at += blockSize) {
      // For empty content `at` is 0, so `n` is 0 and the single block carries no data.
      const std::size_t n = std::min(blockSize, content.size() - at);
      blocks.push_back(FileBlock(name, number++, static_cast<uint32_t>(content.size()),
                                 std::vector<uint8_t>(content.begin() + at, content.begin() + at + n)));
    }
    return blocks;
  }

  std::string home_;
  std::unique_ptr<ProgramLog> log_;
  TSequenceRunnerState runner_;
  std::unique_ptr<FakeCaptureAccess> access_;
  std::unique_ptr<TFormTimer> timer_;

  // The receiver and sender as the timer jobs see them: running as the capture switches
  // Counting and Sending say, unless a test says otherwise.
  class SwitchedReceiver final : public TReceiverPort {
   public:
    explicit SwitchedReceiver(FormTimerTest& test) : t_(test) {}
    void StartReceiving() override {}
    void StopReceiving() override {
      ++t_.receiverStops_;
      t_.Switches().Counting = false;
    }
    bool Running() const override { return RunningOverride.value_or(t_.Switches().Counting.load()); }
    const TReceiverStats& Stats() const override { return stats_; }
    // Hands over the fixture flag and clears it, so each tick sees a reception only once.
    bool TakeSomethingReceived() override { return std::exchange(t_.somethingReceived_, false); }
    void SetStatisticsInterval(int) override {}
    void SetDelayChartUpdates(bool) override {}
    void SetEcho(bool) override {}
    void UpdateReceiverLabels() override {}
    // Keeps every status in order, so tests can check earlier entries as well as the latest.
    void SetReceiverStatus(const std::string& text) override { t_.receiverStatus_.push_back(text); }
    void SetEchoImage(bool echoOn) override { t_.echoImage_ = echoOn; }
    bool ReceiverShown() const override { return false; }
    void ShowReceiver() override {}
    void HideReceiver() override {}
    void CloseReceiver() override {}
    std::optional<bool> RunningOverride;

   private:
    FormTimerTest& t_;
    TReceiverStats stats_;
  };
  // SenderRunning follows Switches().Sending unless RunningOverride is set. Animation phases are
  // collected in activity_.
  class SwitchedSender final : public TSenderPort {
   public:
    explicit SwitchedSender(FormTimerTest& test) : t_(test) {}
    void SetUpTest(const TSenderTestSetup&) override {}
    TSenderTestSetup TestSetup() const override { return {}; }
    bool StartSending() override { return false; }
    void StopSending() override {}
    bool SenderRunning() const override { return RunningOverride.value_or(t_.Switches().Sending.load()); }
    const std::string& LastSenderError() const override { return error_; }
    uint32_t FramesSent() const override { return 0; }
    bool IpDestinationType() const override { return false; }
    bool SenderShown() const override { return false; }
    void ShowSender() override {}
    void HideSender() override {}
    void CloseSender() override {}
    void SetActivityPhase(int phase) override { t_.activity_.push_back(phase); }
    void MeasureLoopSpeed() override {}
    void SetLastSenderError(const std::string&) override {}
    void LockForSequence(bool) override {}
    std::optional<bool> RunningOverride;

   private:
    FormTimerTest& t_;
    std::string error_;
  };

  // Members are built in declaration order. processed_ and calls_ must come before the sink and
  // the host that hold references to them.
  std::vector<TFrameRecord> processed_;
  RecordingSink sink_{processed_};
  SwitchedReceiver receiver_{*this};
  SwitchedSender sender_{*this};
  std::vector<std::string> calls_;
  RecordingHost host_{calls_};
  // These alias fields of the recording host, so tests read pictures, result lines and the title
  // directly.
  std::vector<TMainButtonPictures>& pictures_ = host_.Pictures;
  std::vector<std::string>& resultLines_ = host_.ResultLog;
  std::string& title_ = host_.Title;
  std::vector<std::string> receiverStatus_;
  int receiverStops_ = 0;
  // Starts as "unset" so a test can tell an untouched status from one cleared to "".
  std::string mainStatus_ = "unset";
  bool echoImage_ = false;
  std::vector<int> activity_;
  bool somethingReceived_ = false;
};

// ---- Echo ----

TEST_F(FormTimerTest, EchoesThroughTheDispatchWithTheMacsExchangedAndCountsThem) {
  // Interval 1 makes the echo thread pick up frames almost at once.
  timer_->SetEchoInterval(1);
  Switches().Counting = true;
  timer_->ApplyEchoSwitch();
  EXPECT_TRUE(timer_->EchoTimerRunning());
  EXPECT_TRUE(echoImage_);
  // Before anything is echoed, the title shows the echo label with a count of 0.
  EXPECT_EQ(title_, "Corv-Echo: 0");

  const std::vector<std::vector<uint8_t>> frames = {
      RawTestFrame(Spec(kOwn, kPeer, kPeer, 1, 4711, 100)),
      IpTestFrame(Spec(kOwn, kPeer, kPeer, 2, 4712, 200), kPeerIp, kOwnIp),
      StartFrame(),
  };
  // A raw frame, an IP-carried one and a start frame: each kind is echoed unchanged apart from the
  // MACs.
  for (const auto& f : frames) Feed(f);
  // Sends come from the echo thread, so the test waits in real time rather than on the fake clock.
  ASSERT_TRUE(WaitFor([&] { return access_->SentCount() == frames.size(); }));
  const auto sent = access_->Sent();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(sent[i].Echo);
    EXPECT_EQ(sent[i].Bytes, Exchanged(frames[i])) << "frame " << i << ": only the MACs change";
  }
  // The echo thread counts and posts the display after its sends: wait for the display,
  // not only the sends.
  EXPECT_TRUE(WaitFor([&] {
    time_.RunPosted();
    return title_ == MacToText(kOwn) + ": 3";
  }));
  EXPECT_EQ(Reception().EchoedFrames.load(), 3u);
  EXPECT_EQ(title_, MacToText(kOwn) + ": 3");
  // Pins MacToText's form: twelve hex digits without separators.
  EXPECT_EQ(title_, "020000000001: 3");
  EXPECT_EQ(mainStatus_, "Echoed: 3");

  // Receiver stopped: the echo stops, frames wait in the queue.
  Switches().Counting = false;
  timer_->ApplyEchoSwitch();
  EXPECT_FALSE(timer_->EchoTimerRunning());
  EXPECT_FALSE(echoImage_);
  EXPECT_EQ(title_, "Corvameter");
  EXPECT_EQ(mainStatus_, "");
  // With the echo stopped nothing takes these five frames, so they stay queued.
  for (uint32_t n = 10; n < 15; ++n) Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, n, 0, 64)));
  EXPECT_EQ(access_->Queues().EchoQueue().Waiting(), 5u);
  time_.RunPosted();
  EXPECT_EQ(title_, "Corvameter") << "no late count brings the echo title back";

  // Receiver started again: the waiting frames go out, oldest first.
  Switches().Counting = true;
  timer_->ApplyEchoSwitch();
  // Three earlier sends plus the five queued frames make 8.
  ASSERT_TRUE(WaitFor([&] { return access_->SentCount() == 8; }));
  const auto later = access_->Sent();
  for (uint32_t n = 10; n < 15; ++n) {
    // The queued frames follow the three earlier sends in feed order: later[3] is frame 10 and
    // later[7] is frame 14.
    EXPECT_EQ(ReadFrameNumber(later[3 + n - 10].Bytes, 0).value_or(0), n);
  }
  timer_->StopTimers();
  EXPECT_FALSE(timer_->EchoTimerRunning());
}

TEST_F(FormTimerTest, EchoTickSendsOnlyWithOpenAdapterAndEchoChecked) {
  // The three frames sit in the queue for all cases. The first two cases must leave them there,
  // and the third sends all of them. SentCount adds up over the cases.
  for (uint32_t n = 0; n < 3; ++n) Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, n, 0, 64)));
  const struct {
    bool adapterOpen, echoChecked;
    std::size_t sentAfter;
  } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 3}};
  for (const auto& c : cases) {
    access_->Switches().Adapter.AdapterOpen = c.adapterOpen;
    Switches().EchoOn = c.echoChecked;
    // Calls the tick directly, without the echo thread, so the counts are ready as soon as it
    // returns.
    timer_->TimerSendEchoTimer();
    EXPECT_EQ(access_->SentCount(), c.sentAfter) << c.adapterOpen << c.echoChecked;
  }
  EXPECT_TRUE(access_->Queues().IsEchoQueueEmpty());
  EXPECT_EQ(Reception().EchoedFrames.load(), 3u);
  time_.RunPosted();
  EXPECT_EQ(title_, "020000000001: 3");
  EXPECT_EQ(mainStatus_, "Echoed: 3");
}

TEST_F(FormTimerTest, RefusedEchoSendsAreCountedAndReportedWithoutFlooding) {
  // Starts at 100 and rises with each frame, so every fed frame has its own number.
  uint32_t number = 100;
  const auto feed = [&](int n) {
    for (int i = 0; i < n; ++i) Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, number++, 0, 64)));
  };
  const auto failureLines = [&] {
    std::vector<std::string> lines;
    for (const std::string& row : LogRows()) {
      if (row.find("could not be sent back") != std::string::npos) lines.push_back(row);
    }
    return lines;
  };
  Switches().Counting = true;

  // Every frame taken counts as echoed, sent or not; the first refusal is logged at once.
  access_->FailEchoSends = true;
  feed(3);
  timer_->TimerSendEchoTimer();
  EXPECT_EQ(access_->SentCount(), 0u);
  EXPECT_EQ(Reception().EchoedFrames.load(), 3u);
  EXPECT_EQ(Reception().EchoSendFailures.load(), 3u);
  time_.RunPosted();
  EXPECT_EQ(title_, "020000000001: 3");
  EXPECT_EQ(failureLines(), std::vector<std::string>{
                                "Prg_Warning|Echo: 3 frame(s) could not be sent back (3 since the receiver started)."});

  // A flood of refusals writes no line per tick: the next one comes a minute later.
  for (int tick = 0; tick < 50; ++tick) {
    feed(2);
    timer_->TimerSendEchoTimer();
    time_.Advance(1000);
  }
  EXPECT_EQ(Reception().EchoSendFailures.load(), 103u);
  EXPECT_EQ(failureLines().size(), 1u);
  // That makes 60 s since the first line. The next refused frame brings failures to 104, and the
  // line reports the 101 (100 + 1) refused since the last line.
  time_.Advance(10000);
  feed(1);
  timer_->TimerSendEchoTimer();
  time_.RunPosted();
  ASSERT_EQ(failureLines().size(), 2u);
  EXPECT_EQ(failureLines()[1],
            "Prg_Warning|Echo: 101 frame(s) could not be sent back (104 since the receiver started).");

  // Sends that go out again add to EchoedFrames only; what was refused since the last
  // line is reported when the echo stops.
  feed(1);
  // One more refusal makes 105 in all, not yet reported. Then four frames go out: EchoedFrames = 3
  // + 100 + 1 + 1 + 4 = 109.
  timer_->TimerSendEchoTimer();
  access_->FailEchoSends = false;
  feed(4);
  timer_->TimerSendEchoTimer();
  time_.RunPosted();
  EXPECT_EQ(access_->SentCount(), 4u);
  EXPECT_EQ(Reception().EchoedFrames.load(), 109u);
  EXPECT_EQ(Reception().EchoSendFailures.load(), 105u);
  EXPECT_EQ(failureLines().size(), 2u);
  Switches().Counting = false;
  // Stopping the echo reports the one refusal left since the last line.
  timer_->ApplyEchoSwitch();
  ASSERT_EQ(failureLines().size(), 3u);
  EXPECT_EQ(failureLines()[2], "Prg_Warning|Echo: 1 frame(s) could not be sent back (105 since the receiver started).");
  // Nothing left: a second stop writes nothing.
  timer_->ApplyEchoSwitch();
  EXPECT_EQ(failureLines().size(), 3u);
}

TEST_F(FormTimerTest, EchoRunsExactlyWhileCheckedAndReceiverRuns) {
  const struct {
    bool echo, receiverRunning, runs;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    Switches().EchoOn = c.echo;
    Switches().Counting = c.receiverRunning;
    // Reset per case: a running echo leaves the status at "unset", a stopped one clears it to "".
    mainStatus_ = "unset";
    timer_->ApplyEchoSwitch();
    EXPECT_EQ(timer_->EchoTimerRunning(), c.runs) << c.echo << c.receiverRunning;
    EXPECT_EQ(echoImage_, c.runs);
    EXPECT_EQ(title_, c.runs ? "Corv-Echo: 0" : "Corvameter");
    EXPECT_EQ(mainStatus_, c.runs ? "unset" : "");
  }
  // Switched off again from the running state.
  Switches().EchoOn = false;
  timer_->ApplyEchoSwitch();
  EXPECT_FALSE(timer_->EchoTimerRunning());

  // Closing the receiver window stops the echo and the frame-record job.
  Switches().EchoOn = true;
  timer_->ApplyEchoSwitch();
  // Both jobs are started, so the combined stop can be checked on each of them.
  timer_->StartFrameRecordTimer();
  ASSERT_TRUE(timer_->EchoTimerRunning());
  timer_->StopEchoAndFrameRecordTimers();
  EXPECT_FALSE(timer_->EchoTimerRunning());
  EXPECT_FALSE(timer_->FrameRecordTimerRunning());
}

TEST_F(FormTimerTest, EchoIntervalFollowsTheSetting) {
  EXPECT_EQ(timer_->EchoIntervalMs(), 50u);  // the setting's default
  timer_->SetEchoInterval(200);
  EXPECT_EQ(timer_->EchoIntervalMs(), 200u);
  timer_->SetEchoInterval(0);
  // An interval of 0 is raised to 1.
  EXPECT_EQ(timer_->EchoIntervalMs(), 1u);
}

// ---- Frame records ----

TEST_F(FormTimerTest, FrameRecordJobPassesGoodRecordsAndReportsLengthMismatch) {
  Switches().Counting = true;
  // Keeps the echo off, so only the frame-record job handles the fed frames.
  Switches().EchoOn = false;
  timer_->StartFrameRecordTimer();

  // The IP address shows in the text only for the IP-carried frame. A log row needs the log
  // setting, and a result line needs both the setting and a running sequence. The receiver status
  // is set in every case.
  const struct {
    bool ipCarried, logSetting, sequenceRuns;
    std::string text;
  } cases[] = {
      {false, false, false, "Packet from  0200000000AB ignored because length is 220 instead of 200 Bytes!"},
      {true, true, false, "Packet from  0200000000AB 10.0.0.7 ignored because length is 220 instead of 200 Bytes!"},
      {false, true, true, "Packet from  0200000000AB ignored because length is 220 instead of 200 Bytes!"},
      {false, false, true, "Packet from  0200000000AB ignored because length is 220 instead of 200 Bytes!"},
  };
  uint32_t number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    conf_->CheckBoxShowLogmessagesCorruptPackets.SetChecked(c.logSetting);
    runner_.Running = c.sequenceRuns;
    processed_.clear();
    resultLines_.clear();
    const std::size_t logBefore = LogRows().size();

    std::vector<uint8_t> bad = c.ipCarried ? IpTestFrame(Spec(kOwn, kPeer, kPeer, number, 0, 200), kPeerIp, kOwnIp)
                                           : RawTestFrame(Spec(kOwn, kPeer, kPeer, number, 0, 200));
    // For the IP-carried frame the length field sits IpDataShift bytes further in. It is set to
    // claim 220, though the frame was built with 200.
    SetFrameLength(std::span<uint8_t>(bad).subspan(c.ipCarried ? IpDataShift : 0), 220);
    Feed(bad);
    // A good frame right behind the bad one shows that the job stops for the rest of its tick
    // after a bad record.
    Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, number + 1, 0, 100)));
    time_.Advance(25);
    EXPECT_TRUE(processed_.empty()) << "the job ends for this tick after a bad record";
    ASSERT_FALSE(receiverStatus_.empty());
    EXPECT_EQ(receiverStatus_.back(), c.text);
    EXPECT_EQ(timer_->ReceiverStatusText(), c.text);
    EXPECT_EQ(LogRows().size(), logBefore + (c.logSetting ? 1 : 0));
    if (c.logSetting) {
      EXPECT_TRUE(Logged("Prg_Warning|" + c.text));
    }
    EXPECT_EQ(resultLines_,
              c.sequenceRuns && c.logSetting ? std::vector<std::string>{c.text} : std::vector<std::string>{});

    time_.Advance(25);
    ASSERT_EQ(processed_.size(), 1u) << "the good record comes with the next tick";
    EXPECT_EQ(processed_[0].FrameNumber, number + 1);
    EXPECT_EQ(processed_[0].SourceMac, kPeer);
    // Skips past both numbers used, so each case feeds new frame numbers.
    number += 2;
  }

  // With the adapter closed the records wait.
  processed_.clear();
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 50, 0, 100)));
  // The good frame is already queued when the adapter closes. It must wait through two ticks and
  // go out on the first tick after reopening.
  access_->Switches().Adapter.AdapterOpen = false;
  time_.Advance(50);
  EXPECT_TRUE(processed_.empty());
  access_->Switches().Adapter.AdapterOpen = true;
  time_.Advance(25);
  EXPECT_EQ(processed_.size(), 1u);
}

// ---- File reception ----

// The file-receive timer follows the start frames: on for one that names a file, off
// again with "Receiving new Data " for one that does not; both on the window thread.
TEST_F(FormTimerTest, StartFramesSwitchTheFileReceiveTimerAndTheStatusText) {
  Switches().Counting = true;
  Feed(StartFrame("report.txt"));
  // The start frame's effect is posted, so the timer changes only after RunPosted.
  EXPECT_FALSE(timer_->TimerReceiveFileEnabled());
  time_.RunPosted();
  EXPECT_TRUE(timer_->TimerReceiveFileEnabled());
  EXPECT_TRUE(timer_->ReceiveFileTimerRunning());

  // A start frame with no file name.
  Feed(RawTestFrame(Spec(kOwn, kPeer, kPeer, 0, 0, 100, true)));
  EXPECT_TRUE(timer_->TimerReceiveFileEnabled());
  time_.RunPosted();
  EXPECT_EQ(timer_->ReceiverStatusText(), "Receiving new Data ");
  EXPECT_FALSE(timer_->TimerReceiveFileEnabled());
  EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
}

TEST_F(FormTimerTest, FileOfSeveralBlocksArrivesByteIdentical) {
  Switches().Counting = true;
  timer_->StartFrameRecordTimer();
  // 3000 bytes in blocks of 1400 give three blocks, numbered 0 to 2 (see Blocks).
  const std::vector<uint8_t> content = Bytes(3000, 3);
  Transfer("report.txt", Blocks("report.txt", content, 1400));

  const std::string path = ReceivePath("report.txt");
  EXPECT_EQ(ReadFile(path), std::string(content.begin(), content.end()));
  EXPECT_EQ(timer_->ReceiveFilePath(), path);
  EXPECT_EQ(timer_->BytesWritten(), 3000u);
  EXPECT_EQ(timer_->ReceiveFileSize(), 3000u);
  EXPECT_EQ(timer_->LastBlockNumber(), 2);
  EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
  EXPECT_FALSE(Reception().FileTransferActive.load());
  ASSERT_GE(receiverStatus_.size(), 4u);
  // Each status shows the bytes written before that block: block 0 shows 0/0, and block 2 shows
  // 2800 = 1400 + 1400 of 3000.
  EXPECT_EQ(receiverStatus_[receiverStatus_.size() - 4], "File: report.txt -> report.txt -Block 0 (0/0 Bytes)");
  EXPECT_EQ(receiverStatus_[receiverStatus_.size() - 2], "File: report.txt -> report.txt -Block 2 (2800/3000 Bytes)");
  EXPECT_EQ(receiverStatus_.back(), "Finished receiving File: " + path);
  EXPECT_TRUE(Logged("Receiver_Status|*** Receiver restarted:"));
  EXPECT_TRUE(Logged("Receiver_Status| MAC-Source: 0200000000AB"));
  EXPECT_TRUE(Logged("Receiver_Status| receiving file \"report.txt\""));
  EXPECT_EQ(receiverStops_, 0);
}

TEST_F(FormTimerTest, RepeatedTransfersAreNumberedAndAnEmptyFileEndsWithItsFirstBlock) {
  Switches().Counting = true;
  timer_->StartFrameRecordTimer();
  const struct {
    std::string sent, stored;
  } cases[] = {{"report.txt", "report.txt"}, {"report.txt", "report.000"}, {"report.txt", "report.001"},
               {"README", "README"},         {"README", "README.000"},     {"../escape.txt", ".._escape.txt"}};
  uint8_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::vector<uint8_t> content = Bytes(500, seed++);
    Transfer(c.sent, Blocks(c.sent, content, 400));
    EXPECT_EQ(ReadFile(ReceivePath(c.stored)), std::string(content.begin(), content.end()));
    if (c.sent != c.stored) {
      EXPECT_TRUE(Logged("Receiver_Status| receiving file \"" + c.sent + "\" renamed in \"" + c.stored + "\""));
    }
  }
  // Checks that the "../" name wrote nothing outside RcvFiles.
  EXPECT_FALSE(fs::exists(home_ + "escape.txt"));
  EXPECT_EQ(ReadFile(ReceivePath("report.txt")).size(), 500u) << "an earlier file is never overwritten";

  // A single block with file size 0 finishes the reception and leaves an empty file behind.
  Transfer("empty.dat", {FileBlock("empty.dat", 0, 0, {})});
  EXPECT_TRUE(fs::exists(ReceivePath("empty.dat")));
  EXPECT_EQ(fs::file_size(ReceivePath("empty.dat")), 0u);
  EXPECT_EQ(receiverStatus_.back(), "Finished receiving File: " + ReceivePath("empty.dat"));
  EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
}

TEST_F(FormTimerTest, DefectiveBlocksAreReportedAndCancelTheReceptionWhenSet) {
  // Three parts of 100 bytes against a declared size of 400. Even without cancelling, the file
  // ends at 300 of 400 bytes and stays unfinished.
  const std::vector<uint8_t> a = Bytes(100, 1), b = Bytes(100, 2), c = Bytes(100, 3);
  const struct {
    std::vector<uint32_t> numbers;
    bool cancel;
    std::string problem;
  } cases[] = {
      {{0, 2, 3}, false, "Last Framenumber: 0, this: 2"},
      {{0, 2, 3}, true, "Last Framenumber: 0, this: 2"},
      {{1, 2, 3}, true, "First received Framenumber: 1"},
  };
  int run = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.problem + (k.cancel ? " cancel" : ""));
    conf_->CheckBoxCancelDefectFileReceive.SetChecked(k.cancel);
    Switches().Counting = true;
    dialogs_.Messages.clear();
    receiverStops_ = 0;
    // A fresh name per case (f0.bin, f1.bin, ...), so no case gets a numbered rename from an
    // earlier one.
    const std::string name = "f" + std::to_string(run++) + ".bin";
    const std::vector<uint8_t>* parts[] = {&a, &b, &c};
    std::vector<std::vector<uint8_t>> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(FileBlock(name, k.numbers[i], 400, *parts[i]));
    Transfer(name, blocks);

    EXPECT_TRUE(Logged("Prg_Error|" + k.problem));
    if (k.cancel) {
      EXPECT_FALSE(fs::exists(ReceivePath(name))) << "a cancelled reception deletes its file";
      ASSERT_EQ(dialogs_.Messages.size(), 1u);
      EXPECT_EQ(dialogs_.Messages[0].Text,
                "Packet missing while receiving file \"" + ReceivePath(name) + "\": " + k.problem);
      EXPECT_EQ(receiverStops_, 1);
      EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
      EXPECT_FALSE(Reception().FileTransferActive.load());
    } else {
      std::string expected(a.begin(), a.end());
      expected.append(b.begin(), b.end()).append(c.begin(), c.end());
      EXPECT_EQ(ReadFile(ReceivePath(name)), expected) << "the reception goes on";
      EXPECT_TRUE(dialogs_.Messages.empty());
      EXPECT_EQ(receiverStops_, 0);
      EXPECT_TRUE(timer_->ReceiveFileTimerRunning()) << "still waiting for the missing bytes";
      // Ending the unfinished reception deletes its partial file, as in the receiver-stop test.
      timer_->EndFileReception(true);
      EXPECT_FALSE(fs::exists(ReceivePath(name)));
    }
  }
}

TEST_F(FormTimerTest, ReceiveFolderThatCannotBeCreatedStopsTheReceiver) {
  // A regular file named RcvFiles keeps the receive folder from being created. The test checks
  // that the failed reception leaves that file's content alone.
  WriteFile(home_ + "RcvFiles", "not a folder");
  Switches().Counting = true;
  Transfer("report.txt", Blocks("report.txt", Bytes(10, 1), 400));
  const std::string text = "Error opening File to receive: \"" + ReceivePath("report.txt") + "\"";
  EXPECT_TRUE(Logged("Prg_Error|" + text));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Text, text);
  EXPECT_EQ(dialogs_.Messages[0].Icon, MsgIcon::Error);
  EXPECT_EQ(receiverStops_, 1);
  EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
  EXPECT_EQ(ReadFile(home_ + "RcvFiles"), "not a folder");
}

TEST_F(FormTimerTest, ReceiverStopDeletesOnlyAnUnfinishedFile) {
  Switches().Counting = true;
  // 300 bytes in blocks of 200 make two blocks, and the file is complete.
  Transfer("done.txt", Blocks("done.txt", Bytes(300, 1), 200));
  timer_->EndFileReception(true);  // the receiver's stop after the file was finished
  EXPECT_TRUE(fs::exists(ReceivePath("done.txt")));

  // One block of 200 bytes against a declared 1000 leaves the file unfinished, so the stop deletes
  // it.
  Transfer("half.txt", {FileBlock("half.txt", 0, 1000, Bytes(200, 2))});
  EXPECT_TRUE(fs::exists(ReceivePath("half.txt")));
  timer_->EndFileReception(true);
  EXPECT_FALSE(fs::exists(ReceivePath("half.txt")));
  EXPECT_FALSE(Reception().FileTransferActive.load());
  EXPECT_FALSE(timer_->ReceiveFileTimerRunning());
}

// ---- Animation ----

TEST_F(FormTimerTest, AnimationCyclesElevenPhasesAndBlinksTheButtons) {
  // Both overrides make the idle check see sender and receiver running, whatever the switches say.
  sender_.RunningOverride = true;
  receiver_.RunningOverride = true;

  conf_->CheckBoxAnimation.SetChecked(false);
  timer_->StartAnimation();
  EXPECT_FALSE(timer_->AnimationRunning()) << "off by the setting";
  conf_->CheckBoxAnimation.SetChecked(true);
  timer_->StartAnimation();
  ASSERT_TRUE(timer_->AnimationRunning());

  Switches().EchoOn = false;
  somethingReceived_ = true;  // taken on the first tick: gone by phase 6
  // Twelve ticks of 100: phases 1 to 11, then back to 1.
  time_.Advance(12 * 100);
  EXPECT_EQ(activity_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}));
  using P = TButtonPicture;
  ASSERT_EQ(pictures_.size(), 3u);
  EXPECT_EQ(pictures_[0], (TMainButtonPictures{P::Green, P::Red, P::Normal, P::Normal}));
  EXPECT_EQ(pictures_[1], (TMainButtonPictures{P::Red, P::Grey, P::Normal, P::Red}));

  // Receiver (echo) alone, something received just before phase 6.
  sender_.RunningOverride = false;
  Switches().EchoOn = true;
  activity_.clear();
  pictures_.clear();
  time_.Advance(4 * 100);
  somethingReceived_ = true;
  time_.Advance(100);
  EXPECT_TRUE(activity_.empty()) << "the sender's image moves only while it sends";
  ASSERT_EQ(pictures_.size(), 1u);
  EXPECT_EQ(pictures_[0], (TMainButtonPictures{P::Normal, P::Green, P::Green, P::Normal}));
  EXPECT_FALSE(somethingReceived_) << "cleared on every tick";

  // The animation stops only when both doubles report idle. Here the receiver override still says
  // it runs.
  timer_->StopAnimationIfIdle();
  EXPECT_TRUE(timer_->AnimationRunning()) << "the receiver still runs";
  receiver_.RunningOverride = false;
  timer_->StopAnimationIfIdle();
  EXPECT_FALSE(timer_->AnimationRunning());
}

}  // namespace
}  // namespace corv::testing
