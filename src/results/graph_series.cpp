/*
 * Implements the chart models without any window library: reading a capacity setting, turning
 * local times into serial-day x values and back, writing colours as text, bounded point series, a
 * time graph's paging and title text, and a pie chart's slices. Each method that changes a
 * TTimeGraph or TPieChart ends with Changed(), which calls every subscribed view so it redraws.
 * Paging counts only the first series, so every series of a time graph is shown with the first
 * series's page range.
 */
#include "results/graph_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace corv {

// Only spaces are trimmed. Anything else left over, such as "12.5" or "12abc", makes from_chars
// stop early and gives the default 1000. An overflowing number gives the default too. For example,
// " 250 " gives 250, while "0" and "-5" give 1.
int GraphCapacityFromText(const std::string& text) {
  std::string_view digits(text);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return kDefaultGraphCapacity;
  return std::max(value, 1);
}

double GraphDateTimeX(const LocalDateTime& when) {
  return SerialDays(when);
}

LocalDateTime GraphXDateTime(double x) {
  return FromSerialDays(x);
}

std::string GraphColorText(Rgb color) {
  char text[8];
  // Masking to the low 24 bits keeps the text at exactly seven characters plus the terminator,
  // which fits the 8-byte buffer. For example, 0x008000 gives "#008000".
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFFu));
  return text;
}

void TGraphSeries::Add(TGraphPoint point, int capacity) {
  // At most one point leaves per add. A series already above a newly lowered capacity therefore
  // keeps its size instead of shrinking. With capacity 1, each add replaces the only point.
  if (!points_.empty() && points_.size() >= static_cast<size_t>(std::max(capacity, 1))) points_.pop_front();
  points_.push_back(std::move(point));
}

int TChartNotifier::Subscribe(Listener listener) {
  listeners_.emplace_back(next_, std::move(listener));
  // Ids start at 1 and only grow, so one notifier never hands out the same id twice.
  return next_++;
}

void TChartNotifier::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TChartNotifier::Changed() const {
  // A listener may unsubscribe while it is told; work on a copy.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener();
  }
}

TTimeGraph::TTimeGraph(std::string chartName, TGraphStyle style, int seriesCount, std::string pageWord,
                       std::string firstTitle)
    : chartName_(std::move(chartName)), style_(style), pageWord_(std::move(pageWord)), titles_{std::move(firstTitle)} {
  // A count below 1 still makes one series, named "Series1". That keeps series_.front() in
  // PointCount valid.
  for (int i = 1; i <= std::max(seriesCount, 1); ++i) series_.emplace_back("Series" + std::to_string(i));
}

void TTimeGraph::Clear() {
  for (auto& series : series_) series.Clear();
  page_ = 1;
  Changed();
}

void TTimeGraph::SetPointsPerPage(int perPage) {
  perPage_ = std::max(perPage, 1);
  // SetPage is not used here, so the page only moves down. For example, page 5 of 250 points at 50
  // per page becomes page 3 at 100 per page.
  page_ = std::min(page_, Pages());
  Changed();
}

int TTimeGraph::Pages() const {
  const size_t n = PointCount();
  const size_t perPage = static_cast<size_t>(perPage_);
  // Rounds up. For example, 250 points at 100 per page give (250 + 99) / 100 = 3 pages.
  return n == 0 ? 1 : static_cast<int>((n + perPage - 1) / perPage);
}

void TTimeGraph::SetPage(int page) {
  page_ = std::clamp(page, 1, Pages());
  Changed();
}

size_t TTimeGraph::PageFirst() const {
  return static_cast<size_t>(page_ - 1) * static_cast<size_t>(perPage_);
}

size_t TTimeGraph::PageCount() const {
  const size_t first = PageFirst();
  const size_t n = PointCount();
  // On page 3 of 250 points at 100 per page, the first index is 200 and the count is min(50, 100)
  // = 50.
  return first >= n ? 0 : std::min(n - first, static_cast<size_t>(perPage_));
}

void TTimeGraph::SetFirstTitle(std::string text) {
  // The constructor puts the first title in titles_, so front() always exists.
  titles_.front() = std::move(text);
  Changed();
}

void TTimeGraph::SetAxisTitles(std::string x, std::string y) {
  xTitle_ = std::move(x);
  yTitle_ = std::move(y);
  Changed();
}

std::string TTimeGraph::ColorTitle(Rgb color) const {
  for (const auto& [c, title] : colorTitles_) {
    if (c == color) return title;
  }
  return {};
}

std::string TTimeGraph::PageTitle() const {
  const size_t n = PointCount();
  const size_t perPage = static_cast<size_t>(perPage_);
  const size_t page = static_cast<size_t>(page_);
  // With 250 points at 50 per page on page 5, this gives "Intervals 201 - 250 (of 250)". An empty
  // chart gives "Intervals 1 - 0 (of 0)".
  return pageWord_ + " " + std::to_string((page - 1) * perPage + 1) + " - " +
         std::to_string(std::min(n, page * perPage)) + " (of " + std::to_string(n) + ")";
}

std::string TTimeGraph::PageCaption() const {
  return "Current Page: " + std::to_string(page_) + " (of " + std::to_string(Pages()) + ")";
}

TPieChart::TPieChart(std::string chartName, std::string title, std::string seriesName, std::string seriesTitle,
                     bool labelFirstInLegend)
    : chartName_(std::move(chartName)),
      title_(std::move(title)),
      seriesName_(std::move(seriesName)),
      seriesTitle_(std::move(seriesTitle)),
      labelFirst_(labelFirstInLegend) {}

double TPieChart::Percentage(size_t slice) const {
  double sum = 0;
  for (const auto& s : slices_) sum += s.Value;
  // When the sum of all slices is zero or negative, every share is 0.
  if (slice >= slices_.size() || sum <= 0) return 0;
  return slices_[slice].Value * 100.0 / sum;
}

void TPieChart::ShowDistribution(const TGraphClassCounts& counts, const TGraphClasses& classes) {
  slices_.clear();
  // Empty classes make no slice, so slice indices need not match class numbers. Class 20 has no
  // upper border of its own, so it is labelled with class 19's border.
  for (int i = 1; i < kGraphClassCount; ++i) {
    if (counts[i] > 0) {
      slices_.push_back(
          {static_cast<double>(counts[i]), "< " + std::to_string(classes.Borders[i]) + "ms", classes.Colors[i]});
    }
  }
  if (counts[kGraphClassCount] > 0) {
    slices_.push_back({static_cast<double>(counts[kGraphClassCount]),
                       ">= " + std::to_string(classes.Borders[kGraphClassCount - 1]) + "ms",
                       classes.Colors[kGraphClassCount]});
  }
  Changed();
}

void TPieChart::Clear() {
  slices_.clear();
  Changed();
}

}  // namespace corv
