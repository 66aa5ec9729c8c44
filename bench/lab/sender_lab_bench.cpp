// End to end on the network-namespace lab: the sender of the single tests (its pacing
// thread, the window thread, the capture side) measured on the wire.
//
//  1. Pacing: raw 214-byte test frames every 20 ms from A to B for S seconds, time-stamped
//     by a capture in B. Of the intervals between consecutive frames: median, 99th
//     percentile and largest |interval - 20 ms|, and the ticks missed (an interval of
//     1.5 periods or more misses round(interval / 20 ms) - 1 ticks). Run once with an
//     idle window thread and once with the sender and receiver windows on screen and a
//     main-loop timer that burns 10 ms of CPU and repaints both every 20 ms. A reference
//     sender, a thread of this program sleeping to absolute deadlines with
//     clock_nanosleep and sending the same frames through a TSnoop of its own, is
//     measured at the same time, half a period out of phase, so that both meet the same
//     machine.
//  2. Many streams: bursts of 100 frames every 20 ms with a gap of 10 us (100 streams
//     of 50 frames/s, 5000 frames/s) to `corv --headless --adapter IF ECHO` in B. The
//     receiver's counts, and an independent capture in A of what came back: no frame
//     the receiver counted as lost may be among the echoes captured there.
//  3. Highest send rate: raw 64-byte frames in bursts of 999 with no gap every 1 ms;
//     frames per second captured in B.
//
// Needs root (namespaces, veth, captures) and a display for the windows:
//   sudo xvfb-run -a build/bench/corv_lab_sender_bench [path/to/corv]
// CORV_BENCH_SECONDS sets the length of each pacing run (default 30); the many-streams
// run lasts min(20, S) seconds and the rate run min(5, S). Exit status: 0 when every
// target was met, 1 when one was missed or the lab could not be set up, 77 when skipped.
// CORV_BENCH_CPU_LATENCY_US=N holds /dev/cpu_dma_latency at N us for the whole run (idle
// CPUs poll instead of halting), to see how much of the pacing error is their wake-up.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/headless_dialogs.h"
#include "common/qt/qt_scheduler.h"
#include "common/services.h"
#include "lab_bench.h"
#include "lab_net.h"
#include "lab_process.h"
#include "packet/snoop.h"
#include "single/loop_speed.h"
#include "single/ui/form_receive_pkts_view.h"
#include "single/ui/form_send_pkts_view.h"
#include "single_station.h"

namespace {

using namespace corv;
using namespace corv::lab;
using SteadyClock = std::chrono::steady_clock;

constexpr int64_t kPeriodUs = 20000;
constexpr int kPacingLength = 214;
constexpr int kStreams = 100;
constexpr int kStreamGapUs = 10;
constexpr int kRateLength = 64;
constexpr int kRateBurst = 999;

// Targets of the pacing runs.
constexpr double kMedianTargetUs = 30;
constexpr double kP99TargetUs = 250;

// ---------------------------------------------------------------------------------------
// Capture

// One data test frame seen by a capture: its time stamp and number.
struct TStamp {
  int64_t TimeUs;
  uint32_t Number;
};

// Keeps the time stamp and number of every data test frame (raw or IP-carried, start
// frames left out) whose source MAC is the given one. Cheap enough for some hundred
// thousand frames per second on the capture thread.
class TStampRecorder final : public TCaptureHandler {
 public:
  explicit TStampRecorder(const TMacAddress& source) : source_(source) { stamps_.reserve(1 << 21); }

  void OnCapture(TSnoop*, const TCapturedFrame& captured) noexcept override {
    const std::span<const uint8_t> frame = captured.Bytes;
    if (frame.size() < 14 || !std::equal(source_.b.begin(), source_.b.end(), frame.begin() + 6)) return;
    const TTestFrameForm form = ClassifyTestFrame(frame);
    if (form != TTestFrameForm::Raw && form != TTestFrameForm::IpCarried) return;
    const std::size_t shift = FieldShift(form);
    if (IsStartFrame(frame, shift)) return;
    const auto number = ReadFrameNumber(frame, shift);
    if (!number) return;
    const int64_t time = captured.TimeStamp.InMicroseconds();
    std::lock_guard lock(mutex_);
    stamps_.push_back({time, *number});
  }

  std::vector<TStamp> Stamps() const {
    std::lock_guard lock(mutex_);
    return stamps_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    stamps_.clear();
  }

 private:
  const TMacAddress source_;
  mutable std::mutex mutex_;
  std::vector<TStamp> stamps_;
};

// Hands every frame to each of several handlers.
class TTee final : public TCaptureHandler {
 public:
  TTee(std::initializer_list<TCaptureHandler*> handlers) : handlers_(handlers) {}
  void OnCapture(TSnoop* sender, const TCapturedFrame& frame) noexcept override {
    for (TCaptureHandler* h : handlers_) h->OnCapture(sender, frame);
  }

 private:
  std::vector<TCaptureHandler*> handlers_;
};

// ---------------------------------------------------------------------------------------
// Figures

// The machine's CPU time while a run lasts (all CPUs, from /proc/stat): the share left
// idle and the time the hypervisor gave to others (steal).
class TCpuWatch {
 public:
  TCpuWatch() : start_(Read()) {}
  double IdlePercent() const {
    const Times now = Read();
    const double all = static_cast<double>(now.all - start_.all);
    return all > 0 ? 100.0 * static_cast<double>(now.idle - start_.idle) / all : 0;
  }
  double StealMs() const {
    const Times now = Read();
    return static_cast<double>(now.steal - start_.steal) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  struct Times {
    uint64_t all = 0, idle = 0, steal = 0;
  };
  static Times Read() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    uint64_t v[8] = {};
    in >> cpu;
    for (uint64_t& x : v) in >> x;  // user nice system idle iowait irq softirq steal
    Times t;
    for (uint64_t x : v) t.all += x;
    t.idle = v[3] + v[4];
    t.steal = v[7];
    return t;
  }
  Times start_;
};

struct TPacing {
  std::string Name;
  std::size_t Frames = 0;
  double MedianUs = 0;
  double P99Us = 0;
  double MaxUs = 0;
  uint64_t MissedTicks = 0;
  uint64_t NumberGaps = 0;  // frame numbers the capture did not see
  uint32_t KernelDrops = 0;
  std::size_t Over250Us = 0;  // intervals more than 250 us off
  std::size_t Over1Ms = 0;
  double IdlePercent = 0;  // of the machine while the run lasted
  double StealMs = 0;
  bool Met() const {
    return Frames > 1 && MedianUs < kMedianTargetUs && P99Us < kP99TargetUs && MissedTicks == 0 && NumberGaps == 0;
  }
};

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

TPacing AnalysePacing(std::string name, const std::vector<TStamp>& stamps) {
  TPacing r;
  r.Name = std::move(name);
  r.Frames = stamps.size();
  std::vector<double> deviations;
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    const int64_t interval = stamps[i].TimeUs - stamps[i - 1].TimeUs;
    deviations.push_back(static_cast<double>(std::llabs(interval - kPeriodUs)));
    if (interval * 2 >= kPeriodUs * 3) {
      r.MissedTicks += static_cast<uint64_t>(std::llround(static_cast<double>(interval) / kPeriodUs)) - 1;
    }
    if (stamps[i].Number != stamps[i - 1].Number + 1) r.NumberGaps += stamps[i].Number - stamps[i - 1].Number - 1;
  }
  std::sort(deviations.begin(), deviations.end());
  r.MedianUs = Percentile(deviations, 50);
  r.P99Us = Percentile(deviations, 99);
  r.MaxUs = deviations.empty() ? 0 : deviations.back();
  r.Over250Us =
      static_cast<std::size_t>(deviations.end() - std::upper_bound(deviations.begin(), deviations.end(), 250.0));
  r.Over1Ms =
      static_cast<std::size_t>(deviations.end() - std::upper_bound(deviations.begin(), deviations.end(), 1000.0));
  return r;
}

// The spans [start, end] of the intervals more than thresholdUs off the period.
std::vector<std::pair<int64_t, int64_t>> LateSpans(const std::vector<TStamp>& stamps, int64_t thresholdUs) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    if (std::llabs(stamps[i].TimeUs - stamps[i - 1].TimeUs - kPeriodUs) > thresholdUs) {
      spans.emplace_back(stamps[i - 1].TimeUs, stamps[i].TimeUs);
    }
  }
  return spans;
}

// How many of the late spans of `of` overlap a late span of `other`: a stall of the
// whole machine shows in both senders at once, a fault of one sender only in its own.
std::size_t SharedLateSpans(const std::vector<std::pair<int64_t, int64_t>>& of,
                            const std::vector<std::pair<int64_t, int64_t>>& other) {
  return static_cast<std::size_t>(std::count_if(of.begin(), of.end(), [&](const auto& a) {
    return std::any_of(other.begin(), other.end(),
                       [&](const auto& b) { return a.first < b.second && b.first < a.second; });
  }));
}

struct TStreams {
  bool Ran = false;
  std::string Error;
  uint32_t Sent = 0;  // data frames
  uint32_t Received = 0;
  uint32_t Lost = 0;
  uint32_t MaxLostInARow = 0;
  std::size_t Taken = 0;  // numbers the receiver took (the first is its reference)
  uint32_t FirstTaken = 0;
  uint32_t LastTaken = 0;
  uint64_t GapsInNumbers = 0;  // numbers missing between those the receiver took
  uint64_t LostButCameBack = 0;
  std::size_t EchoesCaptured = 0;
  uint32_t KernelDrops = 0;
  double Seconds = 0;
  // On the wire (the capture in B): frame to frame within a burst, and a burst's length.
  double BurstStepMedianUs = 0;
  double BurstStepP99Us = 0;
  double BurstSpanMedianUs = 0;
  uint32_t LoopsPerMicrosecond = 0;     // the sender's calibration
  double GapCheckUs = 0;                // the gap check's busy wait with it, here
  uint32_t LoopsPerMicrosecondNow = 0;  // a calibration of this thread after the run
};

// Bursts as B captured them: frames less than 5 ms apart belong to one burst.
void BurstShape(const std::vector<TStamp>& stamps, TStreams& r) {
  std::vector<double> steps, spans;
  int64_t burstStart = stamps.empty() ? 0 : stamps.front().TimeUs;
  for (std::size_t i = 1; i <= stamps.size(); ++i) {
    const bool ends = i == stamps.size() || stamps[i].TimeUs - stamps[i - 1].TimeUs >= 5000;
    if (!ends) {
      steps.push_back(static_cast<double>(stamps[i].TimeUs - stamps[i - 1].TimeUs));
      continue;
    }
    spans.push_back(static_cast<double>(stamps[i - 1].TimeUs - burstStart));
    if (i < stamps.size()) burstStart = stamps[i].TimeUs;
  }
  std::sort(steps.begin(), steps.end());
  std::sort(spans.begin(), spans.end());
  r.BurstStepMedianUs = Percentile(steps, 50);
  r.BurstStepP99Us = Percentile(steps, 99);
  r.BurstSpanMedianUs = Percentile(spans, 50);
}

struct TRate {
  bool Ran = false;
  std::string Error;
  uint32_t Sent = 0;
  std::size_t Captured = 0;
  double CapturedPerSecond = 0;
  double SentPerSecond = 0;
  uint32_t KernelDrops = 0;
};

// ---------------------------------------------------------------------------------------
// Main loop and load

// Runs the Qt main loop for ms milliseconds of real time, as the window thread would.
void Pump(uint32_t ms) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window thread kept busy: both windows on screen, and every 20 ms a timer that
// burns 10 ms of CPU and repaints them.
class TGuiLoad {
 public:
  explicit TGuiLoad(TSingleStation& station) : sender_(station.Sender()), receiver_(station.Receiver()) {
    sender_.show();
    receiver_.show();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto start = SteadyClock::now();
      while (SteadyClock::now() - start < std::chrono::milliseconds(10)) {
        burnt_ = burnt_ * 1664525u + 1013904223u;
      }
      const auto painting = SteadyClock::now();
      sender_.repaint();
      receiver_.repaint();
      burn_ += painting - start;
      paint_ += SteadyClock::now() - painting;
      ++ticks_;
    });
    timer_.start();
    since_ = SteadyClock::now();
  }
  ~TGuiLoad() { timer_.stop(); }
  // What the burner did since the load started: ticks, and the share of the time spent
  // burning and repainting.
  std::string Summary() const {
    const double all = std::chrono::duration<double>(SteadyClock::now() - since_).count();
    const auto share = [all](SteadyClock::duration d) {
      return all > 0 ? 100 * std::chrono::duration<double>(d).count() / all : 0.0;
    };
    char text[200];
    std::snprintf(text, sizeof(text),
                  "burner ran %llu times in %.1f s: %.0f %% burning, %.0f %% repainting the windows",
                  static_cast<unsigned long long>(ticks_), all, share(burn_), share(paint_));
    return text;
  }

 private:
  FormSendPktsView sender_;
  FormReceivePktsView receiver_;
  QTimer timer_;
  SteadyClock::duration burn_{};
  SteadyClock::duration paint_{};
  SteadyClock::time_point since_;
  uint64_t ticks_ = 0;
  volatile uint32_t burnt_ = 1;
};

// ---------------------------------------------------------------------------------------
// The reference sender

int64_t ClockNs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The source address of the reference sender's frames, so that one capture tells its
// frames from the sender's.
constexpr TMacAddress kReferenceMac{{0x02, 0xC0, 0x52, 0x00, 0x00, 0x01}};

// A thread that sends `count` test frames to absolute deadlines one period apart, from
// `first` on (CLOCK_MONOTONIC, ns), with the same scheduling the sender's pacing thread
// asks for (SCHED_FIFO, or a timer slack of 1 ns when that is refused).
class TReferenceSender {
 public:
  TReferenceSender(const Services& services, const TLabStation& from, const TLabStation& to)
      : to_(to), snoop_(services) {
    TNetnsScope in(from.Namespace);
    snoop_.SetCaptureEnabled(false);  // it only sends
    snoop_.SetAdapterIndex(0);
    snoop_.Open();
  }
  ~TReferenceSender() {
    Join();
    snoop_.Close();
  }
  bool Ok() const { return snoop_.Active(); }
  std::string Error() const { return snoop_.LastError(); }

  void Start(uint64_t count, int64_t first) {
    done_ = false;
    failures_ = 0;
    lateUs_.assign(count, 0);
    thread_ = std::thread([this, count, first] {
      sched_param param{};
      param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 9;
      realTime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
      if (!realTime_) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
      for (uint64_t n = 0; n < count; ++n) {
        const std::vector<uint8_t> frame = LabTestFrame(to_.Mac, kReferenceMac, false, static_cast<uint32_t>(n),
                                                        static_cast<uint32_t>(n * 20), kPacingLength);
        const int64_t due = first + static_cast<int64_t>(n) * kPeriodUs * 1000;
        const timespec next{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        lateUs_[n] = static_cast<double>(ClockNs(CLOCK_MONOTONIC) - due) / 1000;
        if (snoop_.Send(frame.data(), frame.size()) != 0) ++failures_;
      }
      done_ = true;
    });
  }
  bool Done() const { return done_; }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  bool RealTime() const { return realTime_; }
  uint64_t Failures() const { return failures_; }
  // How late the thread woke for each frame, microseconds (after Join).
  const std::vector<double>& WakeUpLateness() const { return lateUs_; }

 private:
  TLabStation to_;
  std::vector<double> lateUs_;
  TSnoop snoop_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> realTime_{false};
  std::atomic<uint64_t> failures_{0};
};

// ---------------------------------------------------------------------------------------
// Runs

class TBench {
 public:
  TBench(const Services& services, TLabNetwork& lab, const std::string& dir, const std::string& corv, int seconds)
      : services_(services),
        lab_(lab),
        dir_(dir),
        corv_(corv),
        seconds_(seconds),
        atB_(lab.A().Mac),
        refB_(kReferenceMac),
        tee_{&atB_, &refB_},
        watchB_(services, lab.B(), tee_) {
    std::filesystem::create_directories(dir_ + "/a");
    station_ = std::make_unique<TSingleStation>(services_, lab.A(), dir_ + "/a/");
    // The full calibration of the busy-wait gap, as the program runs it.
    station_->Sender().SetCalibrationLoops(CalibrationLoops);
  }
  ~TBench() {
    if (echo_) echo_->Stop();
  }
  bool Ok(std::string& error) const {
    if (!watchB_.Ok()) error = "cannot capture in B: " + watchB_.Error();
    return watchB_.Ok();
  }

  // The sender and the reference at once, half a period apart, so that both meet the
  // same machine (the cores are shared with other work).
  void PacingRun(const std::string& load, std::vector<TPacing>& results, std::vector<std::string>& notes) {
    TSingleStation& a = *station_;
    TReferenceSender reference(services_, lab_.A(), lab_.B());
    if (!reference.Ok()) {
      notes.push_back(load + ": no reference sender: " + reference.Error());
      return;
    }
    a.SetUpStream(0, MacToText(lab_.B().Mac), 20, kPacingLength);
    atB_.Clear();
    refB_.Clear();
    const uint32_t dropsBefore = watchB_.KernelDrops();
    a.StartTestWithEcho();
    if (!a.Sender().SenderRunning()) {
      notes.push_back(load + ": the sender did not start: " + a.Sender().LastSenderError());
      return;
    }
    // The sender's beat, from its first data frame in B (the capture's time stamps are
    // wall-clock time), sets the reference's: 10 ms after each of its ticks.
    const auto until = SteadyClock::now() + std::chrono::seconds(3);
    while (atB_.Stamps().empty() && SteadyClock::now() < until) Pump(20);
    const std::vector<TStamp> first = atB_.Stamps();
    if (first.empty()) {
      a.Sender().BtnStopSENDClick();
      notes.push_back(load + ": no frame of the sender arrived in B");
      return;
    }
    const int64_t wallToMono = ClockNs(CLOCK_MONOTONIC) - ClockNs(CLOCK_REALTIME);
    int64_t start = first.back().TimeUs * 1000 + wallToMono + kPeriodUs * 500;
    while (start < ClockNs(CLOCK_MONOTONIC) + 5000000) start += kPeriodUs * 1000;
    // Both are measured from here on.
    atB_.Clear();
    const TCpuWatch cpu;
    const uint64_t count = static_cast<uint64_t>(seconds_) * 1000000 / kPeriodUs;
    reference.Start(count, start);
    while (!reference.Done()) Pump(100);
    reference.Join();
    a.Sender().BtnStopSENDClick();
    Pump(200);
    const double idle = cpu.IdlePercent();
    const double steal = cpu.StealMs();
    // Only the sender's frames of the reference's time span.
    std::vector<TStamp> stamps = atB_.Stamps();
    const std::vector<TStamp> referenceStamps = refB_.Stamps();
    if (!referenceStamps.empty()) {
      const int64_t end = referenceStamps.back().TimeUs + kPeriodUs / 2;
      stamps.erase(std::find_if(stamps.begin(), stamps.end(), [end](const TStamp& t) { return t.TimeUs > end; }),
                   stamps.end());
    }
    const uint32_t drops = watchB_.KernelDrops() - dropsBefore;
    for (TPacing r : {AnalysePacing("sender, " + load, stamps), AnalysePacing("reference, " + load, referenceStamps)}) {
      r.KernelDrops = drops;
      r.IdlePercent = idle;
      r.StealMs = steal;
      results.push_back(r);
    }
    const auto senderLate = LateSpans(stamps, 1000);
    const auto referenceLate = LateSpans(referenceStamps, 1000);
    notes.push_back(load + ": intervals more than 1 ms off: sender " + std::to_string(senderLate.size()) + " (" +
                    std::to_string(SharedLateSpans(senderLate, referenceLate)) +
                    " during one of the reference's), reference " + std::to_string(referenceLate.size()) + " (" +
                    std::to_string(SharedLateSpans(referenceLate, senderLate)) + " during one of the sender's)");
    std::vector<double> late = reference.WakeUpLateness();
    std::sort(late.begin(), late.end());
    char text[200];
    std::snprintf(text, sizeof(text),
                  "%s: the reference thread woke after its deadline by median %.0f us, p99 %.0f us, max %.0f us",
                  load.c_str(), Percentile(late, 50), Percentile(late, 99), late.empty() ? 0.0 : late.back());
    notes.push_back(text);
    notes.push_back(load + ": reference thread " +
                    (reference.RealTime() ? std::string("SCHED_FIFO") : std::string("SCHED_OTHER, slack 1 ns")) +
                    ", send failures " + std::to_string(reference.Failures()));
  }

  void Pacing(std::vector<TPacing>& results, std::vector<std::string>& notes) {
    for (const bool busy : {false, true}) {
      const std::string load = busy ? "busy GUI" : "idle";
      std::unique_ptr<TGuiLoad> gui;
      if (busy) gui = std::make_unique<TGuiLoad>(*station_);
      Pump(500);
      std::printf("pacing, %s: the sender and the reference (%d s) ...\n", load.c_str(), seconds_);
      std::fflush(stdout);
      PacingRun(load, results, notes);
      if (gui) notes.push_back(load + ": " + gui->Summary());
      // Both windows are hidden again for the next run.
      gui.reset();
      station_->Receiver().Hide();
      station_->Sender().Hide();
      Pump(200);
    }
  }

  TRate Rate() {
    TRate r;
    r.Ran = true;
    TSingleStation& a = *station_;
    const int seconds = std::min(seconds_, 5);
    a.SetUpStream(0, MacToText(lab_.B().Mac), 1, kRateLength);
    a.Sender().SpinEditBurstCount.SetValue(kRateBurst);
    a.Sender().SpinEditGap.SetValue(0);
    atB_.Clear();
    const uint32_t dropsBefore = watchB_.KernelDrops();
    a.Sender().Show();
    std::printf("highest rate: bursts of %d every 1 ms (%d s) ...\n", kRateBurst, seconds);
    std::fflush(stdout);
    const auto start = SteadyClock::now();
    a.Sender().BtnStartSENDClick();
    if (!a.Sender().SenderRunning()) {
      r.Error = "the sender did not start: " + a.Sender().LastSenderError();
      return r;
    }
    Pump(static_cast<uint32_t>(seconds) * 1000 + 200);
    a.Sender().BtnStopSENDClick();
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count() - 0.2;
    Pump(300);
    a.Sender().Hide();
    r.Sent = a.Sender().FramesSent();
    r.SentPerSecond = elapsed > 0 ? r.Sent / elapsed : 0;
    const std::vector<TStamp> stamps = atB_.Stamps();
    r.Captured = stamps.size();
    if (stamps.size() > 1) {
      const double span = static_cast<double>(stamps.back().TimeUs - stamps.front().TimeUs) / 1e6;
      r.CapturedPerSecond = span > 0 ? static_cast<double>(stamps.size() - 1) / span : 0;
    }
    r.KernelDrops = watchB_.KernelDrops() - dropsBefore;
    return r;
  }

  TStreams Streams() {
    TStreams r;
    TSingleStation& a = *station_;
    const int seconds = std::min(seconds_, 20);
    if (!StartEcho(r.Error)) return r;
    r.Ran = true;
    // The sender and receiver at 20 ms until the echo answers (corv is up).
    a.SetUpStream(0, MacToText(lab_.B().Mac), 20, kPacingLength);
    a.StartTestWithEcho();
    const auto upBy = SteadyClock::now() + std::chrono::seconds(20);
    while (a.Stats().FramesReceived <= 3 && SteadyClock::now() < upBy) Pump(50);
    const bool up = a.Stats().FramesReceived > 3;
    a.Sender().BtnStopSENDClick();
    Pump(300);
    if (!up) {
      r.Error = "no echo from corv ECHO in B (see " + dir_ + "/corv.out)";
      r.Ran = false;
      return r;
    }

    TStampRecorder back(lab_.B().Mac);
    TWatch watchA(services_, lab_.A(), back);
    if (!watchA.Ok()) {
      r.Error = "cannot capture in A: " + watchA.Error();
      r.Ran = false;
      return r;
    }
    a.SetUpStream(0, MacToText(lab_.B().Mac), 20, kPacingLength);
    a.Sender().SpinEditBurstCount.SetValue(kStreams);
    a.Sender().SpinEditGap.SetValue(kStreamGapUs);
    std::printf("many streams: %d frames every 20 ms, gap %d us, to corv ECHO (%d s) ...\n", kStreams, kStreamGapUs,
                seconds);
    std::fflush(stdout);
    atB_.Clear();
    const auto start = SteadyClock::now();
    a.StartTestWithEcho();
    Pump(static_cast<uint32_t>(seconds) * 1000 + 200);
    a.Sender().BtnStopSENDClick();
    r.LoopsPerMicrosecond = a.Sender().LoopsPerMicrosecond();
    r.GapCheckUs = MeasureGapMicroseconds(kStreamGapUs);
    r.LoopsPerMicrosecondNow = MeasureLoopSpeed();
    BurstShape(atB_.Stamps(), r);
    r.Seconds = std::chrono::duration<double>(SteadyClock::now() - start).count() - 0.2;
    Pump(1000);                            // the last echoes, for the capture
    r.Sent = a.Sender().FramesSent() - 1;  // without the start frame
    const TReceiverStats& s = a.Stats();
    r.Received = s.FramesReceived;
    r.Lost = s.FramesLost;
    r.MaxLostInARow = s.MaxLostInARow;
    r.KernelDrops = watchA.KernelDrops();

    std::set<uint32_t> cameBack;
    for (const TStamp& stamp : back.Stamps()) cameBack.insert(stamp.Number);
    r.EchoesCaptured = cameBack.size();
    const std::vector<uint32_t>& numbers = a.Numbers;
    r.Taken = numbers.size();
    if (!numbers.empty()) {
      r.FirstTaken = numbers.front();
      r.LastTaken = numbers.back();
    }
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      for (uint32_t n = numbers[i - 1] + 1; n < numbers[i]; ++n) {
        ++r.GapsInNumbers;
        if (cameBack.count(n) != 0) ++r.LostButCameBack;
      }
    }
    echo_->Stop();
    return r;
  }

 private:
  bool StartEcho(std::string& error) {
    if (corv_.empty() || !std::filesystem::exists(corv_)) {
      error = "no corv program (build the target corv, or give its path as the argument)";
      return false;
    }
    std::filesystem::create_directories(dir_ + "/b/ConfigFiles");
    echo_ = std::make_unique<TLabProcess>();
    return echo_->Start(lab_.B().Namespace, corv_,
                        {"--headless", "--program-dir", dir_ + "/b/", "--adapter", lab_.B().Interface, "ECHO"},
                        dir_ + "/corv.out", error);
  }

  Services services_;
  TLabNetwork& lab_;
  std::string dir_;
  std::string corv_;
  int seconds_;
  TStampRecorder atB_;   // the sender's frames in B
  TStampRecorder refB_;  // the reference's
  TTee tee_;
  TWatch watchB_;
  std::unique_ptr<TSingleStation> station_;
  std::unique_ptr<TLabProcess> echo_;
};

// While it lives, asks the kernel's power management to keep every CPU's wake-up latency
// at or below latencyUs (/dev/cpu_dma_latency): idle CPUs then poll instead of halting.
class TCpuLatencyRequest {
 public:
  explicit TCpuLatencyRequest(int32_t latencyUs) {
    fd_ = open("/dev/cpu_dma_latency", O_WRONLY | O_CLOEXEC);
    if (fd_ >= 0 && write(fd_, &latencyUs, sizeof(latencyUs)) != static_cast<ssize_t>(sizeof(latencyUs))) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TCpuLatencyRequest() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

void PrintTable(const std::vector<TPacing>& pacing, const std::vector<std::string>& notes, const TStreams& streams,
                const TRate& rate, int seconds) {
  std::printf("\n1. Pacing: raw %d-byte frames every 20 ms, A -> B, %d s per run, captured in B\n", kPacingLength,
              seconds);
  std::printf("   |interval - 20 ms| in us; target: median < %.0f, p99 < %.0f, no missed tick\n", kMedianTargetUs,
              kP99TargetUs);
  std::printf("   %-20s %6s %7s %6s %7s %6s %6s %7s %5s %6s %6s %6s\n", "run", "frames", "median", "p99", "max", ">250",
              ">1ms", "missed", "gaps", "idle%", "steal", "target");
  for (const TPacing& p : pacing) {
    const bool reference = p.Name.rfind("reference", 0) == 0;
    std::printf("   %-20s %6zu %7.0f %6.0f %7.0f %6zu %6zu %7llu %5llu %6.1f %4.0fms %6s\n", p.Name.c_str(), p.Frames,
                p.MedianUs, p.P99Us, p.MaxUs, p.Over250Us, p.Over1Ms, static_cast<unsigned long long>(p.MissedTicks),
                static_cast<unsigned long long>(p.NumberGaps), p.IdlePercent, p.StealMs,
                reference ? "-" : (p.Met() ? "met" : "MISSED"));
  }
  std::printf(
      "   (gaps: frame numbers the capture did not see; idle%%, steal: the machine's CPU left idle and taken\n"
      "   by the hypervisor while the run lasted; capture drops in B: %u)\n",
      pacing.empty() ? 0u : pacing.front().KernelDrops + (pacing.size() > 2 ? pacing[2].KernelDrops : 0u));
  for (const std::string& n : notes) std::printf("   (%s)\n", n.c_str());

  std::printf("\n2. Many streams: %d frames of %d bytes every 20 ms, gap %d us, to corv ECHO in B\n", kStreams,
              kPacingLength, kStreamGapUs);
  if (!streams.Ran) {
    std::printf("   not run: %s\n", streams.Error.c_str());
  } else {
    std::printf("   %.1f s: sent %u (%.0f/s), received %u, lost %u (most in a row %u)\n", streams.Seconds, streams.Sent,
                streams.Seconds > 0 ? streams.Sent / streams.Seconds : 0, streams.Received, streams.Lost,
                streams.MaxLostInARow);
    std::printf(
        "   the receiver took %zu numbers, %u to %u (the first is its reference; data frames are numbered 0 "
        "to %u)\n",
        streams.Taken, streams.FirstTaken, streams.LastTaken, streams.Sent > 0 ? streams.Sent - 1 : 0);
    std::printf("   gaps in the numbers the receiver took: %llu; echoes captured in A: %zu (kernel drops %u)\n",
                static_cast<unsigned long long>(streams.GapsInNumbers), streams.EchoesCaptured, streams.KernelDrops);
    std::printf(
        "   on the wire: frame to frame within a burst median %.0f us, p99 %.0f us; a burst lasts %.0f us "
        "(median)\n",
        streams.BurstStepMedianUs, streams.BurstStepP99Us, streams.BurstSpanMedianUs);
    std::printf(
        "   the sender's calibration: %u loops per us; its busy wait of %d us measured here: %.1f us; "
        "a calibration here after the run: %u loops per us\n",
        streams.LoopsPerMicrosecond, kStreamGapUs, streams.GapCheckUs, streams.LoopsPerMicrosecondNow);
    std::printf("   counted lost but captured coming back in A: %llu  %s\n",
                static_cast<unsigned long long>(streams.LostButCameBack),
                streams.LostButCameBack == 0 && streams.GapsInNumbers == streams.Lost ? "ok" : "MISMATCH");
  }

  std::printf("\n3. Highest send rate: raw %d-byte frames, bursts of %d every 1 ms, gap 0\n", kRateLength, kRateBurst);
  if (!rate.Ran || !rate.Error.empty()) {
    std::printf("   not run: %s\n", rate.Error.c_str());
  } else {
    std::printf("   sent %u (%.0f/s by the sender's count), captured in B %zu = %.0f frames/s (kernel drops %u)\n",
                rate.Sent, rate.SentPerSecond, rate.Captured, rate.CapturedPerSecond, rate.KernelDrops);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!IsRoot()) {
    std::fprintf(stderr, "corv_lab_sender_bench: skipped, %s\n", SkipReason().c_str());
    return 77;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    std::fprintf(stderr, "corv_lab_sender_bench: no display; run it under xvfb-run -a\n");
    return 77;
  }
  int seconds = 30;
  if (const char* text = std::getenv("CORV_BENCH_SECONDS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    seconds = end != text && *end == '\0' && value >= 1 && value <= 3600 ? static_cast<int>(value) : 0;
    if (seconds == 0) {
      std::fprintf(stderr, "corv_lab_sender_bench: CORV_BENCH_SECONDS must be 1 to 3600, not \"%s\"\n", text);
      return 1;
    }
  }
  // For finding out how much of the pacing error is the CPUs' wake-up from idle.
  std::unique_ptr<TCpuLatencyRequest> latency;
  if (const char* text = std::getenv("CORV_BENCH_CPU_LATENCY_US")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000) {
      std::fprintf(stderr, "corv_lab_sender_bench: CORV_BENCH_CPU_LATENCY_US must be 0 to 1000000, not \"%s\"\n", text);
      return 1;
    }
    latency = std::make_unique<TCpuLatencyRequest>(static_cast<int32_t>(value));
    if (!latency->Ok()) {
      std::fprintf(stderr, "corv_lab_sender_bench: cannot write /dev/cpu_dma_latency: %s\n", std::strerror(errno));
      return 1;
    }
    std::printf("holding /dev/cpu_dma_latency at %ld us for the whole run\n", value);
  }
  std::string corv = ProgramBinDir().empty() ? std::string() : ProgramBinDir() + "/corv";
  if (argc > 1) corv = argv[1];

  QApplication app(argc, argv);
  TLabBenchServices bench;
  const Services& services = bench.services;

  std::string error;
  auto lab = TLabNetwork::Create(error);
  if (!lab) {
    std::fprintf(stderr, "corv_lab_sender_bench: no lab: %s\n", error.c_str());
    return 1;
  }
  char pattern[] = "/tmp/corv-lab-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "corv_lab_sender_bench: no temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string dir = pattern;
  std::printf("lab %s (%s) -> %s (%s); load average at the start %s\n", lab->A().Interface.c_str(),
              lab->A().Namespace.c_str(), lab->B().Interface.c_str(), lab->B().Namespace.c_str(),
              LoadAverage().c_str());

  std::vector<TPacing> pacing;
  std::vector<std::string> notes;
  TStreams streams;
  TRate rate;
  {
    TNetnsScope inA(lab->A().Namespace);  // the window thread is station A
    if (!inA.Ok()) {
      std::fprintf(stderr, "corv_lab_sender_bench: cannot enter %s\n", lab->A().Namespace.c_str());
      return 1;
    }
    TBench bench(services, *lab, dir, corv, seconds);
    if (!bench.Ok(error)) {
      std::fprintf(stderr, "corv_lab_sender_bench: %s\n", error.c_str());
      return 1;
    }
    bench.Pacing(pacing, notes);
    // Before corv echoes in B: its echoes of 999-frame bursts would share the link.
    rate = bench.Rate();
    streams = bench.Streams();
  }
  PrintTable(pacing, notes, streams, rate, seconds);
  std::printf("\nload average at the end %s\n", LoadAverage().c_str());
  if (streams.Ran) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::printf("(the program folders and corv's output are kept in %s)\n", dir.c_str());
  }

  bool met = streams.Ran && streams.LostButCameBack == 0 && rate.Ran && rate.Error.empty();
  for (const TPacing& p : pacing) {
    if (p.Name.rfind("sender", 0) == 0) met = met && p.Met();
  }
  return met ? 0 : 1;
}
