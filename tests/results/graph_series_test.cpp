/*
 * Tests the chart data model. It covers reading a capacity from text, series that drop their
 * oldest points when full, and time graphs split into pages with titles and change listeners. It
 * also covers converting local date-times to chart X days and back, writing colours as text, and
 * pie slices built from counts in delay classes.
 */
#include "results/graph_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corv::testing {
namespace {

TGraphPoint P(double y) {
  // A point at X 0 with the given Y, a time label and red.
  return {0, y, "10:00:00", 0xFF0000};
}

TEST(GraphCapacity, EmptyOrBrokenTextCountsAsThousand) {
  // Empty, blank or non-numeric text, and digits followed by junk, give 1000. Spaces around digits
  // are allowed, and 0 is raised to 1.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 1000}, {"   ", 1000}, {"abc", 1000}, {"12x", 1000}, {"500", 500}, {" 50 ", 50}, {"10000", 10000}, {"0", 1},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(GraphCapacityFromText(text), expected) << "'" << text << "'";
}

TEST(GraphSeries, OldestPointLeavesWhenFull) {
  TGraphSeries series("Series1");
  for (int i = 0; i < 1000; ++i) series.Add(P(i), 1000);
  ASSERT_EQ(series.Count(), 1000u);
  // At capacity each add drops the oldest point: Y 0 leaves and the front becomes Y 1.
  series.Add(P(1000), 1000);
  EXPECT_EQ(series.Count(), 1000u);
  EXPECT_EQ(series.Points().front().Y, 1);
  EXPECT_EQ(series.Points().back().Y, 1000);
}

TEST(GraphSeries, LoweredCapacityRemovesOnePointPerAdd) {
  TGraphSeries series("Series1");
  for (int i = 0; i < 1000; ++i) series.Add(P(i), 1000);
  // After the capacity drops to 500 while 1000 points are held, each add removes just one old
  // point, so the count stays 1000. The front moves to Y 2.
  series.Add(P(1000), 500);
  series.Add(P(1001), 500);
  EXPECT_EQ(series.Count(), 1000u);
  EXPECT_EQ(series.Points().front().Y, 2);
  EXPECT_EQ(series.Points().back().Y, 1001);
}

TTimeGraph GraphWith(int points, int perPage) {
  TTimeGraph graph("Chart", TGraphStyle::Line, 1, "Intervals", "First title");
  graph.SetPointsPerPage(perPage);
  // A capacity of 10000 means no point is dropped while filling.
  for (int i = 0; i < points; ++i) graph.Series(0).Add(P(i), 10000);
  return graph;
}

TEST(TimeGraph, PagesAndTitlesOfEachPage) {
  struct Case {
    int points, perPage, page;
    int pages;
    size_t first, count;
    std::string title, caption;
  };
  // Page 3 of 250 points at 100 per page starts at index 200 and holds 50 points. An empty graph
  // still has one page, titled "1 - 0 (of 0)".
  const std::vector<Case> cases = {
      {250, 100, 3, 3, 200, 50, "Intervals 201 - 250 (of 250)", "Current Page: 3 (of 3)"},
      {250, 100, 1, 3, 0, 100, "Intervals 1 - 100 (of 250)", "Current Page: 1 (of 3)"},
      {1000, 100, 1, 10, 0, 100, "Intervals 1 - 100 (of 1000)", "Current Page: 1 (of 10)"},
      {100, 100, 1, 1, 0, 100, "Intervals 1 - 100 (of 100)", "Current Page: 1 (of 1)"},
      {101, 100, 2, 2, 100, 1, "Intervals 101 - 101 (of 101)", "Current Page: 2 (of 2)"},
      {0, 100, 1, 1, 0, 0, "Intervals 1 - 0 (of 0)", "Current Page: 1 (of 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TTimeGraph graph = GraphWith(c.points, c.perPage);
    graph.SetPage(c.page);
    EXPECT_EQ(graph.Pages(), c.pages);
    EXPECT_EQ(graph.Page(), c.page);
    EXPECT_EQ(graph.PageFirst(), c.first);
    EXPECT_EQ(graph.PageCount(), c.count);
    EXPECT_EQ(graph.PageTitle(), c.title);
    EXPECT_EQ(graph.PageCaption(), c.caption);
  }
}

TEST(TimeGraph, PageStaysWithinItsPages) {
  TTimeGraph graph = GraphWith(250, 100);
  // Pages are clamped to 1..Pages(): 7 becomes 3, and 0 becomes 1.
  graph.SetPage(7);
  EXPECT_EQ(graph.Page(), 3);
  graph.SetPage(0);
  EXPECT_EQ(graph.Page(), 1);
  graph.SetPage(3);
  // A larger page size re-clamps the current page. A size of 0 is raised to 1.
  graph.SetPointsPerPage(500);  // now one page only
  EXPECT_EQ(graph.Page(), 1);
  graph.SetPointsPerPage(0);
  EXPECT_EQ(graph.PointsPerPage(), 1);
  graph.SetPage(3);
  // Clear empties every series and returns to page 1, but keeps the first title line.
  graph.Clear();
  EXPECT_EQ(graph.PointCount(), 0u);
  EXPECT_EQ(graph.Page(), 1);
  EXPECT_EQ(graph.TitleLines().front(), "First title");
}

TEST(TimeGraph, TellsListenersOfChanges) {
  TTimeGraph graph = GraphWith(10, 5);
  int told = 0;
  // SetPage and SetFirstTitle each notify once. After Unsubscribe with the returned id, Clear
  // notifies no one.
  const int id = graph.Subscribe([&] { ++told; });
  graph.SetPage(2);
  graph.SetFirstTitle("x");
  EXPECT_EQ(told, 2);
  graph.Unsubscribe(id);
  graph.Clear();
  EXPECT_EQ(told, 2);
}

TEST(GraphDateTime, CountsDaysFromTheChartsDayZero) {
  // X counts days from 30 Dec 1899 with the time as a fraction: noon on 1 Jan 1970 gives 25569.5.
  EXPECT_DOUBLE_EQ(GraphDateTimeX({1899, 12, 30, 0, 0, 0, 0, 6}), 0.0);
  EXPECT_DOUBLE_EQ(GraphDateTimeX({1970, 1, 1, 12, 0, 0, 0, 4}), 25569.5);
  EXPECT_DOUBLE_EQ(GraphDateTimeX({2000, 3, 1, 6, 0, 0, 0, 3}), 36586.25);

  const LocalDateTime when{2026, 12, 15, 23, 59, 59, 999, 2};
  // The round trip keeps milliseconds and a leap day unchanged.
  EXPECT_EQ(GraphXDateTime(GraphDateTimeX(when)), when);
  const LocalDateTime leap{2024, 2, 29, 0, 0, 1, 0, 4};
  EXPECT_EQ(GraphXDateTime(GraphDateTimeX(leap)), leap);
}

TEST(GraphColor, WrittenAsHashRrggbb) {
  // The integer's hex digits are written in the same order after '#'.
  EXPECT_EQ(GraphColorText(0x008000), "#008000");
  EXPECT_EQ(GraphColorText(0xFFFF00), "#FFFF00");
  EXPECT_EQ(GraphColorText(0x0000FF), "#0000FF");
}

TGraphClasses DefaultDelayClasses() {
  // The default delay borders: class 11 has none, class 19 ends at 750 ms.
  const std::array<uint16_t, 21> borders = {0, 1,  2,  3,   4,   5,   10,  20,  30,  40, 50,
                                            0, 60, 80, 100, 150, 200, 300, 500, 750, 0};
  TGraphClasses classes;
  classes.Borders = borders;
  // Class i gets colour 0x010101 × i, so class 20 is 0x141414 and class 6 is 0x060606.
  for (int i = 1; i <= kGraphClassCount; ++i) classes.Colors[i] = 0x010101u * static_cast<Rgb>(i);
  return classes;
}

TEST(PieChart, SlicesOfTheCountedClasses) {
  TPieChart pie("ChartDelayDistribution", "t", "PieSeriesDelays", "Distribution of Delays", true);
  const TGraphClasses classes = DefaultDelayClasses();

  TGraphClassCounts counts{};
  // All-zero counts give no slices, and the percentage of slice 0 is 0.
  pie.ShowDistribution(counts, classes);
  EXPECT_TRUE(pie.Slices().empty());
  EXPECT_EQ(pie.Percentage(0), 0);

  // Class 20 gives ">= 750ms" from border 19, and as the only slice it has 100%.
  counts[20] = 7;
  pie.ShowDistribution(counts, classes);
  ASSERT_EQ(pie.Slices().size(), 1u);
  EXPECT_EQ(pie.Slices()[0].Label, ">= 750ms");
  EXPECT_EQ(pie.Slices()[0].Value, 7);
  EXPECT_EQ(pie.Slices()[0].Color, 0x141414u);
  EXPECT_DOUBLE_EQ(pie.Percentage(0), 100);

  counts = {};
  counts[1] = 1;
  counts[6] = 2;
  counts[19] = 1;
  // Only non-zero classes give slices, in class order. The percentages come from the 4 counted
  // values: 2 of 4 is 50%, and 1 of 4 is 25%.
  pie.ShowDistribution(counts, classes);
  ASSERT_EQ(pie.Slices().size(), 3u);
  EXPECT_EQ(pie.Slices()[0].Label, "< 1ms");
  EXPECT_EQ(pie.Slices()[1].Label, "< 10ms");
  EXPECT_EQ(pie.Slices()[1].Color, 0x060606u);
  EXPECT_EQ(pie.Slices()[2].Label, "< 750ms");
  EXPECT_DOUBLE_EQ(pie.Percentage(1), 50);
  EXPECT_DOUBLE_EQ(pie.Percentage(2), 25);
}

}  // namespace
}  // namespace corv::testing
