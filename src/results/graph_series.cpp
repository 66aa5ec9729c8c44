#include "results/graph_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace corv {

namespace {

// Days since 1.1.1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The chart component's day 0.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

}  // namespace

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
  const int64_t days = DaysFromCivil(when.Year, when.Month, when.Day) - kDayZero;
  const int64_t ms = ((when.Hour * 60LL + when.Minute) * 60 + when.Second) * 1000 + when.Millisecond;
  return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

LocalDateTime GraphXDateTime(double x) {
  int64_t days = static_cast<int64_t>(std::floor(x));
  int64_t ms = std::llround((x - static_cast<double>(days)) * kMsPerDay);
  if (ms >= static_cast<int64_t>(kMsPerDay)) {
    ++days;
    ms = 0;
  }
  const int64_t epochDays = days + kDayZero;
  LocalDateTime result;
  CivilFromDays(epochDays, result.Year, result.Month, result.Day);
  result.Hour = static_cast<int>(ms / 3600000);
  result.Minute = static_cast<int>(ms / 60000 % 60);
  result.Second = static_cast<int>(ms / 1000 % 60);
  result.Millisecond = static_cast<int>(ms % 1000);
  result.DayOfWeek = static_cast<int>(((epochDays + 4) % 7 + 7) % 7);  // 1.1.1970 was a Thursday
  return result;
}

std::string GraphColorText(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFFu));
  return text;
}

void TGraphSeries::Add(TGraphPoint point, int capacity) {
  if (!points_.empty() && points_.size() >= static_cast<size_t>(std::max(capacity, 1))) points_.pop_front();
  points_.push_back(std::move(point));
}

int TChartNotifier::Subscribe(Listener listener) {
  listeners_.emplace_back(next_, std::move(listener));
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
  for (int i = 1; i <= std::max(seriesCount, 1); ++i) series_.emplace_back("Series" + std::to_string(i));
}

void TTimeGraph::Clear() {
  for (auto& series : series_) series.Clear();
  page_ = 1;
  Changed();
}

void TTimeGraph::SetPointsPerPage(int perPage) {
  perPage_ = std::max(perPage, 1);
  page_ = std::min(page_, Pages());
  Changed();
}

int TTimeGraph::Pages() const {
  const size_t n = PointCount();
  const size_t perPage = static_cast<size_t>(perPage_);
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
  return first >= n ? 0 : std::min(n - first, static_cast<size_t>(perPage_));
}

void TTimeGraph::SetFirstTitle(std::string text) {
  titles_.front() = std::move(text);
  Changed();
}

std::string TTimeGraph::PageTitle() const {
  const size_t n = PointCount();
  const size_t perPage = static_cast<size_t>(perPage_);
  const size_t page = static_cast<size_t>(page_);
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
  if (slice >= slices_.size() || sum <= 0) return 0;
  return slices_[slice].Value * 100.0 / sum;
}

void TPieChart::ShowDistribution(const TGraphClassCounts& counts, const TGraphClasses& classes) {
  slices_.clear();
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
