#pragma once
// The receiver's graphs (TReceiverGraphs) drawn in the program's graph windows, and the
// joints between those windows and the configuration window: its settings, and its
// graphs' port (TConfGraphsPort) answered by the graph windows.
//
// Window thread only.
#include <string>

#include "config/form_conf_ports.h"
#include "results/graph_windows.h"
#include "single/receiver_graphs.h"

namespace corv {

class TFormConf;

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

// Gives each time graph its capacity setting and every window "Disable all Graphics"
// of the configuration window (both read when a value arrives). The other links
// (receiver source and interval, painter, configuration page) stay as they are.
void ConnectGraphSettings(TGraphWindows& windows, TFormConf& conf);
// Every chart takes its points-per-page setting (after the settings were loaded).
void ApplyGraphPointsPerPage(TGraphWindows& windows, const TFormConf& conf);
// A changed points-per-page setting for the window named graphWindow
// ("FormGraphPacketDelays"); false for a name that is no time-graph window.
bool SetGraphPointsPerPage(TGraphWindows& windows, const std::string& graphWindow, int points);

}  // namespace corv
