#pragma once
// The receiver's graphs (TReceiverGraphs) drawn in the program's graph windows, and the
// joints between those windows and the receiver and configuration windows: the ports
// the graph windows read the receiver and the configuration window through, the
// configuration window's graphs' port (TConfGraphsPort) answered by the graph windows,
// and its capacity settings.
//
// Window thread only.
#include <string>

#include "config/form_conf_ports.h"
#include "results/graph_windows.h"
#include "single/receiver_graphs.h"

namespace corv {

class TFormConf;
class TFormReceivePkts;

class TGraphFeed final : public TReceiverGraphs {
 public:
  explicit TGraphFeed(TGraphWindows& windows) : windows_(windows) {}

  void ResetGraph(TReceiverGraph graph) override;
  void OpenGraph(TReceiverGraph graph) override;
  void CloseGraphs() override;
  void AddSequenceGap(uint16_t gap) override;
  void AddReceivedPercentage(double percentage) override;
  void AddPacketDelay(double delay) override;
  void AddIntervalJitter(uint32_t average, uint32_t maximum) override;
  void AddIntervalDelay(uint32_t average, uint32_t maximum) override;
  // Labels and colours come from the program-wide distribution classes.
  void ShowDelayDistribution(const TClassCounts& counts) override;
  void ShowJitterDistribution(const TClassCounts& counts) override;

  // The window showing a graph.
  Form& Window(TReceiverGraph graph);

 private:
  TGraphWindows& windows_;
};

// What the graph windows read of the receiver: its source text and interval.
class TGraphReceiverSource final : public TGraphReceiverPort {
 public:
  explicit TGraphReceiverSource(const TFormReceivePkts& receiver) : receiver_(receiver) {}

  std::string SourceText() const override;
  int ReceiverInterval() const override;

 private:
  const TFormReceivePkts& receiver_;
};

// What the graph windows ask of the configuration window: "Disable all Graphics", and
// its page of graphics for time dependent course.
class TGraphConfWindow final : public TGraphConfPort {
 public:
  explicit TGraphConfWindow(TFormConf& conf) : conf_(conf) {}

  bool AllGraphicsDisabled() const override;
  void ShowGraphicsConfig() override;

 private:
  TFormConf& conf_;
};

// The configuration window's commands to the graph windows: points per page of a named
// window and the size of the five time graphs. Placing a graph needs a modal window of
// the graph, which this version does not have: that command stays unavailable.
class TConfGraphs final : public TConfGraphsPort {
 public:
  explicit TConfGraphs(TGraphWindows& windows) : windows_(windows) {}

  void SetPointsPerPage(const std::string& graphWindow, int points) override;
  bool AllGraphicsSizesAvailable() const override { return true; }
  void SetAllGraphicsSizes(int width, int height) override;
  bool AdjustGraphAvailable() const override { return false; }
  void AdjustGraph(const std::string&) override {}

 private:
  TGraphWindows& windows_;
};

// The program-wide delay and jitter classes as the distribution pies take them.
TGraphClasses DelayGraphClasses();
TGraphClasses JitterGraphClasses();

// Gives each time graph its capacity setting of the configuration window (read when a
// value arrives).
void ConnectGraphSettings(TGraphWindows& windows, TFormConf& conf);
// Every chart takes its points-per-page setting (after the settings were loaded).
void ApplyGraphPointsPerPage(TGraphWindows& windows, const TFormConf& conf);
// A changed points-per-page setting for the window named graphWindow
// ("FormGraphPacketDelays"); false for a name that is no time-graph window.
bool SetGraphPointsPerPage(TGraphWindows& windows, const std::string& graphWindow, int points);

}  // namespace corv
