// The single tests against real peers on the lab, in real time: corv itself as the
// echo station (corv --headless --adapter IF ECHO), the kernel answering pings, and
// mirrix with its drop and delay whose fixed random sequence tells exactly which
// datagrams it dropped and which it held back, and for how long.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "capture_recorder.h"
#include "lab_process.h"
#include "packet/snoop.h"
#include "realtime_lab.h"
#include "responder/echo_random.h"
#include "single_station.h"

namespace corv::lab {
namespace {

class SingleTestsLab : public RealTimeLabTest {
 protected:
  void SetUp() override {
    RealTimeLabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    inA_ = std::make_unique<TNetnsScope>(A().Namespace);
    ASSERT_TRUE(inA_->Ok());
    std::filesystem::create_directories(TempPath("a"));
    a_ = std::make_unique<TSingleStation>(*realTime_, A(), TempPath("a") + "/");
  }
  void TearDown() override {
    a_.reset();
    if (peer_) peer_->Stop();
    inA_.reset();
    RealTimeLabTest::TearDown();
  }

  // Starts one of our programs in namespace B with its own program folder.
  void StartInB(const std::string& program, std::vector<std::string> args, const std::string& home) {
    const std::string bin = ProgramBinDir();
    if (bin.empty()) GTEST_SKIP() << "this build has no programs (CORV_BUILD_GUI=OFF)";
    peer_ = std::make_unique<TLabProcess>();
    std::string error;
    args.insert(args.begin(), {"--headless", "--program-dir", home});
    ASSERT_TRUE(peer_->Start(B().Namespace, bin + "/" + program, args, TempPath(program + ".out"), error)) << error;
  }
  void StartCorvEchoInB() {
    std::filesystem::create_directories(TempPath("b/ConfigFiles"));
    // The receiver's and sender's messages into its log, for the reader of a failure.
    WriteFile(TempPath("b/ConfigFiles/CORV.INI"), "[Log]\r\nShowLogmessagesReceiver=1\r\nShowLogmessagesSender=1\r\n");
    StartInB("corv", {"--adapter", B().Interface, "ECHO"}, TempPath("b"));
  }

  // Runs the sender until the receiver has counted frames (the peer is up), then stops.
  bool WarmUp() {
    a_->StartTestWithEcho();
    const bool ok = PumpUntil([&] { return a_->Stats().FramesReceived > 3; }, 20000);
    a_->Sender().BtnStopSENDClick();
    Pump(300);
    return ok;
  }
  void RunFor(uint32_t ms) {
    a_->StartTestWithEcho();
    EXPECT_TRUE(a_->Sender().SenderRunning()) << a_->Sender().LastSenderError();
    Pump(ms);
  }
  void Stop() {
    a_->Sender().BtnStopSENDClick();
    Pump(100);
  }
  bool Tc(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::vector<std::string> argv{"ip", "netns", "exec", B().Namespace, "tc"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, output) == 0;
  }

  std::unique_ptr<TNetnsScope> inA_;
  std::unique_ptr<TSingleStation> a_;
  std::unique_ptr<TLabProcess> peer_;
};

// The numbers missing between the first and the last number the receiver took.
std::vector<uint32_t> MissingBetween(const std::vector<uint32_t>& numbers) {
  std::vector<uint32_t> missing;
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    for (uint32_t n = numbers[i - 1] + 1; n < numbers[i]; ++n) missing.push_back(n);
  }
  return missing;
}

// A pause of the echo station: its interface drops everything it sends (a FIFO queue
// of length 0), and the queue counts what it dropped.
TEST_F(SingleTestsLab, MacEchoOfCorvCountsEveryFrameAndAPauseExactly) {
  StartCorvEchoInB();
  a_->SetUpStream(0, MacToText(B().Mac), 20, 100);
  ASSERT_TRUE(WarmUp()) << "no echo from corv ECHO in B";
  // What came back, seen by a capture of its own on A's interface.
  TCaptureRecorder echoes;
  TSnoop watch(*realTime_);
  watch.SetThreadSafe(false);
  watch.SetAdapterIndex(0);
  watch.SetOnCapture(&echoes);
  watch.Open();
  ASSERT_TRUE(watch.Active()) << watch.LastError();

  RunFor(2000);
  EXPECT_EQ(a_->Stats().FramesLost, 0u);
  EXPECT_GT(a_->Stats().FramesReceived, 50u);

  ASSERT_TRUE(Tc({"qdisc", "add", "dev", B().Interface, "root", "pfifo", "limit", "0"}));
  Pump(1000);
  std::string qdisc;
  ASSERT_TRUE(Tc({"-s", "qdisc", "show", "dev", B().Interface}, &qdisc));
  ASSERT_TRUE(Tc({"qdisc", "del", "dev", B().Interface, "root"}));
  const auto at = qdisc.find("dropped ");
  ASSERT_NE(at, std::string::npos) << qdisc;
  const uint32_t dropped = static_cast<uint32_t>(std::stoul(qdisc.substr(at + 8)));
  Pump(1500);
  Stop();

  watch.Close();

  // The numbers that came back, in the range the receiver counted.
  const std::vector<uint32_t>& numbers = a_->Numbers;
  ASSERT_GT(numbers.size(), 100u);
  std::set<uint32_t> back;
  for (const auto& f : echoes.Frames()) {
    const std::span<const uint8_t> frame(f.Bytes);
    if (MacToText(TMacAddress{{frame[6], frame[7], frame[8], frame[9], frame[10], frame[11]}}) != MacToText(B().Mac))
      continue;
    if (ClassifyTestFrame(frame) != TTestFrameForm::Raw || IsStartFrame(frame, 0)) continue;
    if (auto n = ReadFrameNumber(frame, 0)) back.insert(*n);
  }
  uint32_t missing = 0, run = 0, longest = 0;
  for (uint32_t n = numbers.front(); n <= numbers.back(); ++n) {
    if (back.count(n) != 0) {
      run = 0;
      continue;
    }
    ++missing;
    longest = std::max(longest, ++run);
  }
  const TReceiverStats& s = a_->Stats();
  EXPECT_GT(missing, 30u);  // about 50 frames at 20 ms
  EXPECT_EQ(s.FramesLost, missing);
  EXPECT_EQ(s.MaxLostInARow, longest);
  EXPECT_EQ(MissingBetween(numbers).size(), missing);
  // The paused station's queue counted its drops; an echo group or two may have left
  // between the reading of the count and the end of the pause.
  EXPECT_LE(dropped, missing);
  EXPECT_GE(dropped + 10, missing);
  EXPECT_EQ(s.FramesReceived + 1, numbers.size());  // the first only the reference
  // Round trips: corv echoes every 50 ms at most.
  EXPECT_EQ(s.DelayCount, numbers.size());
  EXPECT_LE(s.MinDelay, s.AvgDelay);
  EXPECT_LE(s.AvgDelay, s.MaxDelay);
  EXPECT_LT(s.MaxDelay, 250u);
  EXPECT_EQ(MacToText(s.LastSourceMac), MacToText(B().Mac));
}

TEST_F(SingleTestsLab, PingsAreAnsweredByTheKernelOfTheStation) {
  a_->SetUpStream(1, IpToText(B().Ip), 20, 200);
  RunFor(2000);
  Stop();
  const TReceiverStats& s = a_->Stats();
  EXPECT_GT(s.FramesReceived, 50u);
  EXPECT_EQ(s.FramesLost, 0u);
  EXPECT_TRUE(MissingBetween(a_->Numbers).empty());
  EXPECT_EQ(IpToText(s.LastSourceIp), IpToText(B().Ip));
  EXPECT_EQ(s.DelayCount, a_->Numbers.size());
  // The kernel answers within microseconds; the millisecond counter and the capture
  // path add little.
  EXPECT_LT(s.MaxDelay, 50u);
  EXPECT_EQ(MacToText(a_->Sender().DestMac()), MacToText(B().Mac));  // resolved by ARP
}

// mirrix draws, for every tagged datagram in arrival order: drop (below the drop
// percentage), then delay (below the percentage of delayed datagrams) and its length.
struct MirrixFate {
  bool Dropped = false;
  uint32_t Delay = 0;
};

std::vector<MirrixFate> MirrixFates(std::size_t count, uint32_t dropPercent, uint32_t delayedPercent, uint32_t minDelay,
                                    uint32_t maxDelay) {
  EchoRandom random;
  std::vector<MirrixFate> fates(count);
  for (MirrixFate& f : fates) {
    f.Dropped = random.Random(100) < dropPercent;
    if (!f.Dropped && random.Random(100) < delayedPercent) f.Delay = random.Random(maxDelay - minDelay) + minDelay;
  }
  return fates;
}

TEST_F(SingleTestsLab, UdpThroughMirrixLosesExactlyWhatItDroppedAndDelaysInTheBand) {
  std::filesystem::create_directories(TempPath("m"));
  {
    std::ofstream ini(TempPath("m") + "/MIRRIX.INI");
    ini << "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=1720\r\nSpinEditDropPacketsPercentage=10\r\n"
           "SpinEditPercentageOfDelayedPackets=20\r\nSpinEditMinEchoDelay=30\r\nSpinEditMaxEchoDelay=60\r\n";
  }
  StartInB("mirrix", {"GO"}, TempPath("m"));
  ASSERT_TRUE(PumpUntil(
      [&] {
        std::string out;
        RunProgram({"ip", "netns", "exec", B().Namespace, "ss", "-Hlun", "sport = :1720"}, &out);
        return out.find("1720") != std::string::npos;
      },
      10000))
      << "mirrix does not listen";
  std::ifstream snmpBefore("/proc/thread-self/net/snmp");
  std::stringstream before;
  before << snmpBefore.rdbuf();

  a_->SetUpStream(2, IpToText(B().Ip), 20, 200);
  a_->Sender().EditUDPPort.SetText("1720");
  RunFor(4000);
  EXPECT_TRUE(a_->Sender().UdpPortOpen());
  Stop();
  EXPECT_FALSE(a_->Sender().UdpPortOpen());

  // Datagram 0 is the start frame, datagram k the data frame k - 1.
  const std::vector<uint32_t>& numbers = a_->Numbers;
  ASSERT_GT(numbers.size(), 100u);
  const uint32_t sent = a_->Sender().FramesSent();
  const std::vector<MirrixFate> fates = MirrixFates(std::max(numbers.back() + 2, sent + 1), 10, 20, 30, 60);
  const auto fate = [&](uint32_t number) { return fates[number + 1]; };
  uint32_t droppedInRange = 0;
  for (uint32_t n = numbers.front(); n <= numbers.back(); ++n) {
    const bool taken = std::binary_search(numbers.begin(), numbers.end(), n);
    EXPECT_NE(taken, fate(n).Dropped) << "frame " << n;
    if (fate(n).Dropped) ++droppedInRange;
  }
  EXPECT_GT(droppedInRange, 5u);
  EXPECT_EQ(a_->Stats().FramesLost, droppedInRange);

  // Each echo waits for its own delay and for the datagrams before it (mirrix handles
  // one at a time); frames were sent every 20 ms.
  ASSERT_EQ(a_->Graphs.Delays.size(), numbers.size());
  int delayedChecked = 0;
  double busyUntil = 0;
  std::map<uint32_t, double> expected;
  for (uint32_t n = 0; n <= numbers.back(); ++n) {
    const double arrival = 20.0 * n;
    if (fate(n).Dropped) continue;
    const double start = std::max(arrival, busyUntil);
    busyUntil = start + fate(n).Delay;
    expected[n] = busyUntil - arrival;
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const uint32_t d = fate(numbers[i]).Delay;
    if (d == 0) continue;
    ++delayedChecked;
    const double measured = a_->Graphs.Delays[i];
    EXPECT_GE(measured, d - 1.0) << "frame " << numbers[i];
    EXPECT_LE(measured, expected[numbers[i]] + 25.0) << "frame " << numbers[i];
  }
  EXPECT_GT(delayedChecked, 5);

  // The local socket on port 8738 took the echoes while the test ran: the kernel of A
  // sent no port-unreachable for them. Only an echo that mirrix still held back when the
  // sender stopped and closed its socket may meet a closed port: the frames sent after
  // the last one the receiver took that mirrix did not drop.
  long long lateEchoes = 0;
  for (uint32_t n = numbers.back() + 1; n < sent; ++n) {
    if (!fate(n).Dropped) ++lateEchoes;
  }
  std::ifstream snmpAfter("/proc/thread-self/net/snmp");
  std::stringstream after;
  after << snmpAfter.rdbuf();
  const auto unreachables = [](const std::string& snmp) { return IcmpCounter(snmp, "OutDestUnreachs"); };
  ASSERT_GE(unreachables(before.str()), 0);
  EXPECT_GE(unreachables(after.str()), unreachables(before.str()));
  EXPECT_LE(unreachables(after.str()) - unreachables(before.str()), lateEchoes)
      << "sent " << sent << ", last taken " << numbers.back();
}

// An echo-only station echoes and receives nothing; a file goes to a receiver: here the
// single tests of station B, started by hand without echo.
TEST_F(SingleTestsLab, FilesArriveByteIdenticalAtTheReceiverAndASecondIsRenamed) {
  std::unique_ptr<TSingleStation> b;
  {
    TNetnsScope inB(B().Namespace);
    std::filesystem::create_directories(TempPath("b"));
    b = std::make_unique<TSingleStation>(*realTime_, B(), TempPath("b") + "/");
    b->Receiver().Show();
    b->Tests->Receiver.SetEcho(false);
    b->Receiver().BtnStartReceiveClick();
    ASSERT_TRUE(b->Receiver().Running());
  }

  std::string content;
  for (int i = 0; i < 5000; ++i) content.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  const std::string source = TempPath("report.txt");
  const std::string empty = TempPath("empty.bin");
  WriteFile(source, content);
  WriteFile(empty, "");

  TFormSENDPkts& s = a_->Sender();
  a_->SetUpStream(0, MacToText(B().Mac), 20, 1514);
  s.RadioGroupPacketDataMode.SetItemIndex(1);
  const auto send = [&](const std::string& path) {
    s.SetTransferFile(path);
    s.Show();
    s.BtnStartSENDClick();
    ASSERT_TRUE(s.SenderRunning()) << s.LastSenderError();
    ASSERT_TRUE(PumpUntil([&] { return !s.SenderRunning(); }, 20000));
  };
  const std::string received = TempPath("b") + "/RcvFiles/";
  const auto arrived = [&](const std::string& name, const std::string& expected) {
    return PumpUntil([&] { return std::filesystem::exists(received + name) && ReadFile(received + name) == expected; },
                     10000);
  };
  send(source);
  EXPECT_TRUE(arrived("report.txt", content)) << ReadFile(received + "report.txt").size() << " bytes";
  send(source);
  EXPECT_TRUE(arrived("report.000", content));
  EXPECT_EQ(ReadFile(received + "report.txt"), content);
  send(empty);
  EXPECT_TRUE(arrived("empty.bin", ""));
  EXPECT_EQ(b->Receiver().StatusBar.Caption(), "Finished receiving File: " + received + "empty.bin");
  {
    TNetnsScope inB(B().Namespace);
    b->Receiver().BtnStopReceiveClick();
    b.reset();
  }
}

TEST_F(SingleTestsLab, HostNameDestinations) {
  TFormSENDPkts& s = a_->Sender();
  // An unresolvable name followed by the station's address uses the address.
  a_->SetUpStream(1, "corv-no-such-host.invalid(" + IpToText(B().Ip) + ")", 20, 200);
  RunFor(1000);
  Stop();
  EXPECT_EQ(IpToText(s.DestIp()), IpToText(B().Ip));
  EXPECT_GT(a_->Stats().FramesReceived, 10u);

  // The name alone cannot be resolved: the sender says so and stays idle.
  dialogs_.Messages.clear();
  a_->SetUpStream(1, "corv-no-such-host.invalid", 20, 200);
  s.BtnStartSENDClick();
  EXPECT_FALSE(s.SenderRunning());
  EXPECT_EQ(s.LastSenderError(), "Couldn\u00B4t resolve Hostname \"corv-no-such-host.invalid\"");
  ASSERT_FALSE(dialogs_.Messages.empty());
  EXPECT_EQ(dialogs_.Messages.back().Text, s.LastSenderError());

  // "localhost" through the system's resolver: 127.0.0.1 is this station, reached
  // through the adapter and its own capture.
  a_->SetUpStream(1, "localhost", 20, 200);
  RunFor(1000);
  Stop();
  EXPECT_EQ(MacToText(s.DestMac()), MacToText(A().Mac));
  EXPECT_GT(a_->Stats().FramesReceived, 10u);
  EXPECT_EQ(a_->Stats().FramesLost, 0u);
}

// The configuration window's loopback measurement, 10 s each: through the adapter
// (127.0.0.1: out through the interface and back through the own capture) and without
// it ("*Loopback*": straight into the receive path).
TEST_F(SingleTestsLab, LoopbackMeasurementWithAndWithoutTheNetworkCard) {
  TFormConf& conf = *a_->Window.Conf;
  TSingleTests& tests = *a_->Tests;
  conf.SetPorts({&tests, nullptr, nullptr});

  for (const bool withCard : {true, false}) {
    SCOPED_TRACE(withCard ? "with network card" : "without network card");
    conf.Show();
    Button& button = withCard ? conf.BtnDetermineMaxDelayWithNetworkCard : conf.BtnDetermineMaxDelayWithoutNetworkCard;
    ASSERT_TRUE(button.Enabled()) << button.Hint();
    button.Click();
    ASSERT_TRUE(conf.MeasuringDelay) << a_->Sender().LastSenderError();
    EXPECT_EQ(a_->Sender().LoopbackTest(), !withCard);
    ASSERT_TRUE(PumpUntil([&] { return !conf.MeasuringDelay; }, 15000));
    EXPECT_FALSE(a_->Sender().Visible());
    EXPECT_FALSE(a_->Receiver().Visible());
    // A frame every 2 ms for 10 s: thousands came back, none lost.
    EXPECT_GT(a_->Stats().FramesReceived, 1000u);
    EXPECT_EQ(a_->Stats().FramesLost, 0u);
    const Label& value = withCard ? conf.LblMaxDelayWithNetworkCardValue : conf.LblMaxDelayWithoutNetworkCardValue;
    EXPECT_EQ(value.Caption(), std::to_string(a_->Stats().MaxDelay));
    if (withCard) {
      EXPECT_EQ(conf.MaxDelayWithNetworkCard, std::max<uint32_t>(10, a_->Stats().MaxDelay));
    } else {
      EXPECT_EQ(conf.MaxDelayWithoutNetworkCard, a_->Stats().MaxDelay);
    }
    conf.Hide();
  }
}

// The minimal-delay test against corv ECHO: a series of 1-second tests lowering the
// interval from 50 ms until frames get lost or 1 ms is reached; the limit it finds is
// stored as the station's line in ADDR-LIM.TXT.
TEST_F(SingleTestsLab, MinimalDelaySeriesAgainstCorvEchoStoresALimit) {
  StartCorvEchoInB();
  a_->SetUpStream(0, MacToText(B().Mac), 20, 100);
  ASSERT_TRUE(WarmUp()) << "no echo from corv ECHO in B";

  TFormSENDPkts& s = a_->Sender();
  TFormDetermineDelay& w = a_->Tests->DetermineDelayWindow;
  s.Show();
  s.BtnDetermineMinDelay.Click();
  ASSERT_TRUE(w.Visible());
  w.SpinEditTestLength.SetValue(1);
  w.SpinEditStartSendDelay.SetValue(50);  // the lowest start the window takes
  w.SpinEditStartPacketLength.SetValue(100);
  w.RadioGroupTestMode.SetItemIndex(0);  // "Decrease Delay"
  w.BitBtnStartTestClick();
  ASSERT_TRUE(w.SeriesRunning());
  ASSERT_TRUE(PumpUntil([&] { return !w.SeriesRunning(); }, 60000));
  std::string memo;
  for (const std::string& line : w.MemoStatus.Lines()) memo += line + "\n";
  w.FormClose();

  // 50, 40, 30, 20, 15, ...: at least the first tests pass against a live echo.
  EXPECT_NE(memo.find("No Packets missing."), std::string::npos) << memo;
  EXPECT_EQ(memo.find("No answer from echoing Corvameter station."), std::string::npos) << memo;
  const std::string limits = ReadFile(TempPath("a") + "/ADDR-LIM.TXT");
  const std::string line = MacToText(B().Mac) + " MinDelay: " + std::to_string(w.ResultDelay()) +
                           "MaxPacketLength: " + std::to_string(w.ResultPacketLength());
  EXPECT_NE(limits.find(line), std::string::npos) << limits << "\n" << memo;
  EXPECT_GE(w.ResultDelay(), 1u);
  EXPECT_LT(w.ResultDelay(), 50u) << memo;  // one-second tests measure the sender's rate too
  EXPECT_EQ(s.BtnSetModeForPktReceiver.Caption(), "Set Limit: " + std::to_string(w.ResultDelay()) + " ms.");
}

// Frames of one tick leave back to back; ticks are 20 ms apart: group the frames B
// captured by the pauses between them.
std::vector<int> BurstSizes(const std::vector<TCaptureRecorder::Frame>& frames) {
  std::vector<int> sizes;
  int64_t last = 0;
  for (const auto& f : frames) {
    if (sizes.empty() || f.TimeUs - last > 8000) sizes.push_back(0);
    ++sizes.back();
    last = f.TimeUs;
  }
  return sizes;
}

TEST_F(SingleTestsLab, FixedAndRandomBurstsAsCapturedByThePeer) {
  TCaptureRecorder atB;
  std::unique_ptr<TSnoop> snoopB;
  {
    TNetnsScope inB(B().Namespace);  // the snoop lists the adapters of B
    snoopB = std::make_unique<TSnoop>(*realTime_);
    snoopB->SetThreadSafe(false);
    snoopB->SetAdapterIndex(0);
    snoopB->SetOnCapture(&atB);
    snoopB->Open();
    ASSERT_TRUE(snoopB->Active()) << snoopB->LastError();
  }
  TFormSENDPkts& s = a_->Sender();
  const auto dataFrames = [&] {
    return atB.Matching([](std::span<const uint8_t> f) {
      return f.size() >= 34 && ClassifyTestFrame(f) == TTestFrameForm::Raw && !IsStartFrame(f, 0);
    });
  };
  a_->SetUpStream(0, MacToText(B().Mac), 20, 100);
  s.SpinEditBurstCount.SetValue(3);
  s.Show();
  s.BtnStartSENDClick();
  Pump(1500);
  Stop();
  std::vector<int> sizes = BurstSizes(dataFrames());
  ASSERT_GT(sizes.size(), 20u);
  sizes.pop_back();  // the stop may cut the last tick's capture
  EXPECT_TRUE(std::all_of(sizes.begin() + 1, sizes.end(), [](int n) { return n == 3; }));

  atB.Clear();
  s.RadioGroupBurst.SetItemIndex(1);
  s.SpinEditBurstCountMin.SetValue(2);
  s.SpinEditBurstCountMax.SetValue(5);
  s.BtnStartSENDClick();
  Pump(2000);
  Stop();
  sizes = BurstSizes(dataFrames());
  ASSERT_GT(sizes.size(), 30u);
  sizes.pop_back();
  const std::set<int> seen(sizes.begin() + 1, sizes.end());
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
  snoopB->Close();
}

}  // namespace
}  // namespace corv::lab
