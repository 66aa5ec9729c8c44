#pragma once
// The data behind the graph windows, without any window library: bounded series of
// points (the oldest point leaves first), a time graph's paging and title line, and
// the slices of a pie chart. A chart view draws only the points of the current page
// and redraws when a chart model tells it something changed.
//
// Window thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/controls.h"
#include "common/date_time.h"

namespace corv {

// Used when a capacity setting's text is empty (or no number).
inline constexpr int kDefaultGraphCapacity = 1000;
// Capacity from a setting's text: empty or not a number gives kDefaultGraphCapacity;
// below 1 counts as 1.
int GraphCapacityFromText(const std::string& text);

// x of a point added "now": days since 30.12.1899 (local time), the time of day as the
// fraction, as the chart component counts dates.
double GraphDateTimeX(const LocalDateTime& when);
// The inverse of GraphDateTimeX, to the millisecond (for the views' axis labels).
LocalDateTime GraphXDateTime(double x);

// Colour as written in texts and files: "#RRGGBB".
std::string GraphColorText(Rgb color);

struct TGraphPoint {
  double X = 0;
  double Y = 0;
  std::string Label;  // time of day of the add, "hh:mm:ss"
  Rgb Color = 0;
};

// One series in the order of addition.
class TGraphSeries {
 public:
  explicit TGraphSeries(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // What the series shows, for a legend; the name when not set.
  const std::string& Title() const { return title_.empty() ? name_ : title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const std::deque<TGraphPoint>& Points() const { return points_; }
  size_t Count() const { return points_.size(); }

  // Adds a point at the end; when the series already holds at least capacity points,
  // its oldest point is removed first (one point, however far above the capacity).
  void Add(TGraphPoint point, int capacity);
  void Clear() { points_.clear(); }

 private:
  std::string name_;
  std::string title_;
  std::deque<TGraphPoint> points_;
};

// How a chart draws its series.
enum class TGraphStyle {
  Line,         // one line, each stretch in its point's colour, no markers
  Points,       // small upright rectangle markers, y fixed 0..3
  Bars,         // one bar per point in its own colour
  StackedBars,  // Series1 (average) with Series2 (maximum) drawn on top
};

// Listeners of a chart model, told after each change (points, page, titles).
class TChartNotifier {
 public:
  using Listener = std::function<void()>;
  int Subscribe(Listener listener);
  void Unsubscribe(int id);
  void Changed() const;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 1;
};

// The chart of a time-graph window: one or two series, the points per page, the
// current page (from 1) and the title lines.
class TTimeGraph : public TChartNotifier {
 public:
  // pageWord: "Intervals" or "Packets"; firstTitle: the first title line before any value.
  TTimeGraph(std::string chartName, TGraphStyle style, int seriesCount, std::string pageWord, std::string firstTitle);

  const std::string& ChartName() const { return chartName_; }
  TGraphStyle Style() const { return style_; }
  const std::string& PageWord() const { return pageWord_; }

  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // Series1 is index 0.
  TGraphSeries& Series(int index) { return series_.at(static_cast<size_t>(index)); }
  const TGraphSeries& Series(int index) const { return series_.at(static_cast<size_t>(index)); }
  // Points of the first series.
  size_t PointCount() const { return series_.front().Count(); }
  // Removes the points of all series and goes back to page 1 (the title line stays).
  void Clear();

  int PointsPerPage() const { return perPage_; }
  // Below 1 counts as 1. The current page stays unless there are fewer pages now.
  void SetPointsPerPage(int perPage);
  // Points of the first series divided by the points per page, rounded up; a chart
  // without points has one (empty) page.
  int Pages() const;
  int Page() const { return page_; }
  // Kept within 1..Pages().
  void SetPage(int page);
  // The points of the current page: index of the first and their number (the same
  // range for every series, cut to what each holds).
  size_t PageFirst() const;
  size_t PageCount() const;

  // What the axes measure, with the unit ("delay in ms"), for the views' axis titles.
  // The bottom axis names what the points are counted by ("interval", "time of day").
  const std::string& XTitle() const { return xTitle_; }
  const std::string& YTitle() const { return yTitle_; }
  void SetAxisTitles(std::string x, std::string y);
  // What a point colour stands for, for a legend of a chart coloured by value ("< 10 ms");
  // empty for a colour without a title.
  void SetColorTitles(std::vector<std::pair<Rgb, std::string>> titles) { colorTitles_ = std::move(titles); }
  std::string ColorTitle(Rgb color) const;

  const std::vector<std::string>& TitleLines() const { return titles_; }
  void SetFirstTitle(std::string text);
  // "Intervals 201 - 250 (of 250)": the first title line for the current page.
  std::string PageTitle() const;
  // "Current Page: 3 (of 3)".
  std::string PageCaption() const;

 private:
  std::string chartName_;
  TGraphStyle style_;
  std::vector<TGraphSeries> series_;
  std::string pageWord_;
  std::vector<std::string> titles_;
  std::string xTitle_;
  std::string yTitle_;
  std::vector<std::pair<Rgb, std::string>> colorTitles_;
  int perPage_ = 100;
  int page_ = 1;
};

struct TPieSlice {
  double Value = 0;
  std::string Label;
  Rgb Color = 0;
};

// Per class 1..20 (index 0 unused): counts, upper borders (ms) and colours.
inline constexpr int kGraphClassCount = 20;
using TGraphClassCounts = std::array<uint32_t, kGraphClassCount + 1>;
struct TGraphClasses {
  std::array<uint16_t, kGraphClassCount + 1> Borders{};
  std::array<Rgb, kGraphClassCount + 1> Colors{};
};

// A pie chart: its title and one pie series of slices. Legend order tells the view
// whether a slice's legend shows its label or its percentage first.
class TPieChart : public TChartNotifier {
 public:
  TPieChart(std::string chartName, std::string title, std::string seriesName, std::string seriesTitle,
            bool labelFirstInLegend);

  const std::string& ChartName() const { return chartName_; }
  const std::string& Title() const { return title_; }
  const std::string& SeriesName() const { return seriesName_; }
  const std::string& SeriesTitle() const { return seriesTitle_; }
  bool LabelFirstInLegend() const { return labelFirst_; }

  const std::vector<TPieSlice>& Slices() const { return slices_; }
  // Share of a slice in the sum of all slices, 0..100 (0 when the pie is empty).
  double Percentage(size_t slice) const;

  // Replaces the slices by the classes counted above 0: class i (1..19) labelled
  // "< " + border(i) + "ms", class 20 ">= " + border(19) + "ms", each in its class colour.
  void ShowDistribution(const TGraphClassCounts& counts, const TGraphClasses& classes);
  void Clear();

 private:
  std::string chartName_;
  std::string title_;
  std::string seriesName_;
  std::string seriesTitle_;
  bool labelFirst_;
  std::vector<TPieSlice> slices_;
};

}  // namespace corv
