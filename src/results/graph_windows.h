#pragma once
// The graph windows: five time graphs (a bounded series shown page by page) and the
// window with the delay and jitter distributions as two pies. Each is a hidden window
// from the start of the program; the receiver fills them while a test runs and the
// single-test page writer saves their pages as pictures through a TGraphPainter.
//
// What the windows need of other parts of the program (the receiver's source and
// interval, the configuration window) reaches them through their ports
// (results/graph_ports.h), given by the program; a port not given counts as "not there".
//
// Window thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/clock.h"
#include "common/form.h"
#include "results/graph_painter.h"
#include "results/graph_ports.h"
#include "results/graph_series.h"

namespace corv {

// What the five time-graph windows share: the page box, the page commands, the
// configuration button, the auto-update switch and the image saving.
class TGraphWindow : public Form {
 public:
  // section: where CheckBoxAutoUpdate is stored ("GraphPacketDelays" -> GraphPacketDelays/AutoUpdate).
  // clock: the time of every point added.
  TGraphWindow(const Clock& clock, std::string name, std::string section, std::string helpAnchor, TTimeGraph chart);

  // The caption of the group box "GroupBoxSelectPage" (a view shows it as the box title).
  Label GroupBoxSelectPage;
  Button BtnFirstPage;
  Button BtnPrevPage;
  Button BtnNextPage;
  Button BtnLastPage;
  Button BtnConfig;
  CheckBox CheckBoxAutoUpdate;

  TTimeGraph& Chart() { return chart_; }
  const TTimeGraph& Chart() const { return chart_; }

  // The ports; a null one is answered by TNoGraphPorts.
  void SetPorts(const TGraphPorts& ports);
  // The window's capacity setting as text (read at every value; empty counts as 1000).
  void SetCapacityText(std::function<std::string()> capacityText) { capacityText_ = std::move(capacityText); }
  int Capacity() const;

  // The points-per-page setting: applied to the chart at once, then UpdatePageInfo.
  void SetPointsPerPage(int perPage);

  // Removes all points and sets the caption for a reset.
  virtual void ResetGraph();
  // The page box caption and the first title line for the current page.
  void UpdatePageInfo();

  void BtnFirstPageClick();
  void BtnPrevPageClick();
  void BtnNextPageClick();
  void BtnLastPageClick();
  void BtnConfigClick();
  void FormHelp() const { ShowHelp(); }

  // The chart as it shows the current page, framed, as a GIF: the window is shown for
  // the picture and hidden again when it was hidden. False with the reason in error.
  bool SaveGraphPageAsGif(const std::string& fileName, std::string& error);
  // The chart as it shows the current page as a Windows bitmap (the window stays as it is).
  bool SaveGraphPageAsBitmap(const std::string& fileName, std::string& error);
  bool SaveChartAsBitmap(const std::string& fileName, std::string& error);
  // The whole test on one picture (every point of the series on a single page), as a GIF
  // or a bitmap as above; the window's paging is the same afterwards.
  bool SaveOverviewPicture(const std::string& fileName, bool gif, std::string& error);

 protected:
  // Step 1 of every add: false while all graphics are disabled.
  bool GraphicsEnabled() const;
  // "hh:mm:ss" and the x of a point added now.
  std::string NowLabel() const;
  double NowX() const;
  std::string Source() const;
  int Interval() const;
  // The last steps of every add: caption, last page when auto-updating, page info.
  void FinishAdd(std::string caption);

  const Clock& clock_;
  TTimeGraph chart_;
  TNoGraphPorts none_;
  TGraphReceiverPort* receiver_ = &none_;
  TGraphConfPort* conf_ = &none_;
  TGraphPainter* painter_ = nullptr;
  std::function<std::string()> capacityText_;
};

class TFormGraphReceivedPercentage final : public TGraphWindow {
 public:
  explicit TFormGraphReceivedPercentage(const Clock& clock);
  void ResetGraph() override;
  // p: percentage received in the last interval (0..100); plotted as 100 - p (loss).
  void AddReceivedPercentage(double percentage);
};

class TFormGraphReceivedSequence final : public TGraphWindow {
 public:
  explicit TFormGraphReceivedSequence(const Clock& clock);
  // Empties the series and sets the point counter to 1 (the caption stays).
  void ResetGraph() override;
  // g missing frames before a counted frame: red marks at 1.0 (one per frame, 1..99)
  // or one yellow mark at 0.5 (100 or more), then the green mark at 2.0.
  void AddSequenceGap(uint16_t gap);
  // The x of the next point.
  int32_t PointCounter() const { return pointCounter_; }

 private:
  void AddPoint(double y, Rgb color, int capacity, const std::string& label);
  int32_t pointCounter_ = 1;
};

class TFormGraphPacketDelays final : public TGraphWindow {
 public:
  explicit TFormGraphPacketDelays(const Clock& clock);
  void ResetGraph() override;
  // One bar per echoed frame's round-trip delay (ms), coloured by the delay.
  void AddPacketDelay(double delay);
  static Rgb DelayColor(double delay);
};

// The jitter and the delay per interval: average (Series1) and maximum (Series2).
class TFormGraphJitterPerInterval final : public TGraphWindow {
 public:
  explicit TFormGraphJitterPerInterval(const Clock& clock);
  void ResetGraph() override;
  void AddIntervalJitter(uint32_t average, uint32_t maximum);
};

class TFormGraphDelayPerInterval final : public TGraphWindow {
 public:
  explicit TFormGraphDelayPerInterval(const Clock& clock);
  void ResetGraph() override;
  void AddIntervalDelay(uint32_t average, uint32_t maximum);
};

class TFormGraphDelayAndJitterDistribution final : public Form {
 public:
  TFormGraphDelayAndJitterDistribution();

  TPieChart ChartDelayDistribution;
  TPieChart ChartJitterDistribution;

  // Only the painter is used here.
  void SetPorts(const TGraphPorts& ports) { painter_ = ports.Painter; }

  // Counts of classes 1..20 with the classes' borders and colours.
  void ShowDelayDistribution(const TGraphClassCounts& counts, const TGraphClasses& classes);
  void ShowJitterDistribution(const TGraphClassCounts& counts, const TGraphClasses& classes);

  // The delay chart takes half of the width (rounded down), the jitter chart the rest;
  // each at least 50 pixels wide while the window allows. The splitter moves the border.
  void FormResize();
  int DelayChartWidth() const { return delayWidth_; }
  int JitterChartWidth() const { return Width() - delayWidth_; }
  void SplitterMoved(int delayChartWidth);

  // chart: ChartDelayDistribution or ChartJitterDistribution. False with the reason in error.
  bool SaveChartAsBitmap(const TPieChart& chart, const std::string& fileName, std::string& error);
  void FormHelp() const { ShowHelp(); }

 private:
  TGraphPainter* painter_ = nullptr;
  int delayWidth_ = 320;
};

// The never shown window of the GIF export (its place is kept with the others).
class TFormGIF final : public Form {
 public:
  TFormGIF() : Form("FormGIF", "Save to GIF") {}
};

// All graph windows of the program, created once and hidden.
struct TGraphWindows {
  explicit TGraphWindows(const Clock& clock);

  TFormGraphReceivedSequence ReceivedSequence;
  TFormGraphPacketDelays PacketDelays;
  TFormGraphReceivedPercentage ReceivedPercentage;
  TFormGraphJitterPerInterval JitterPerInterval;
  TFormGraphDelayPerInterval DelayPerInterval;
  TFormGraphDelayAndJitterDistribution DelayAndJitterDistribution;
  TFormGIF FormGIF;

  // Gives every window the same ports; a time graph without points takes its reset
  // caption anew (it may name the receiver's interval).
  void SetPorts(const TGraphPorts& ports);
  // The five time graphs in the order above.
  std::array<TGraphWindow*, 5> TimeGraphs();
};

}  // namespace corv
