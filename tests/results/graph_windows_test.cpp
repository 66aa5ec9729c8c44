/*
 * Tests the set of graph windows fed during a measurement. Each window adds its own kind of point,
 * colours points by class, keeps its page, names itself for settings and help, and saves its
 * current page through a painter. The fixture gives every window fake ports from FakeGraphPorts
 * bound to the recording FakePainter. Those ports supply the peer address and the interval and can
 * disable adding. Every time graph reads its capacity through a lambda over capacityText_, so a
 * test can change the capacity while points arrive.
 */
#include "results/graph_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/help.h"
#include "results/fake_graph_ports.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

// Records what the windows ask to be drawn, and whether the window was shown then.
class FakePainter final : public TGraphPainter {
 public:
  // One draw request, with the window's visibility and the chart's first point index taken at the
  // moment of the call.
  struct Call {
    std::string Kind, Window, Chart, File;
    bool WindowVisible;
    size_t PageFirst;
  };
  bool SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                         std::string& error) override {
    return Record("bmp", window, chart, fileName, error);
  }
  bool SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                       std::string& error) override {
    return Record("gif", window, chart, fileName, error);
  }
  std::vector<Call> Calls;
  bool Fails = false;

 private:
  // The page start is read only for graph windows. When Fails is set, the error becomes "disk
  // full" and the call returns false.
  bool Record(const std::string& kind, const Form& window, const std::string& chart, const std::string& fileName,
              std::string& error) {
    size_t first = 0;
    if (const auto* graph = dynamic_cast<const TGraphWindow*>(&window)) first = graph->Chart().PageFirst();
    Calls.push_back({kind, window.Name(), chart, fileName, window.Visible(), first});
    if (Fails) error = "disk full";
    return !Fails;
  }
};

class GraphWindowsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    windows_.SetPorts(ports_.Ports(&painter_));
    for (TGraphWindow* window : windows_.TimeGraphs()) {
      // The lambda captures this, so later changes to capacityText_ apply to the next add.
      window->SetCapacityText([this] { return capacityText_; });
    }
  }

  static std::vector<double> Ys(const TGraphSeries& series) {
    std::vector<double> ys;
    for (const auto& p : series.Points()) ys.push_back(p.Y);
    return ys;
  }
  static std::vector<Rgb> Colors(const TGraphSeries& series) {
    std::vector<Rgb> colors;
    for (const auto& p : series.Points()) colors.push_back(p.Color);
    return colors;
  }

  TGraphWindows windows_{time_};
  FakePainter painter_;
  FakeGraphPorts ports_{"192.168.1.20", 10};
  std::string capacityText_ = "1000";
};

TEST_F(GraphWindowsTest, ReceivedPercentageIsPlottedAsLoss) {
  auto& w = windows_.ReceivedPercentage;
  // The interval in the caption comes from the ports; ResetGraph reads it again.
  EXPECT_EQ(w.Caption(), "% Loss (Interval: 10 sec)");  // from the receiver's port
  ports_.Interval = 5;
  w.ResetGraph();
  EXPECT_EQ(w.Caption(), "% Loss (Interval: 5 sec)");
  EXPECT_EQ(w.Chart().TitleLines().front(), "Percentage of received frame numbers");

  // The chart shows loss as 100 minus the received percentage: 0 becomes 100, and 97.5 becomes
  // 2.5.
  w.AddReceivedPercentage(0);  // nothing received in the interval
  time_.Advance(5000);
  w.AddReceivedPercentage(97.5);
  const auto& points = w.Chart().Series(0).Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].Y, 100);
  EXPECT_EQ(points[1].Y, 2.5);
  EXPECT_EQ(points[0].Color, 0xFF0000u);
  EXPECT_EQ(points[0].Label, "10:00:00");
  EXPECT_EQ(points[1].Label, "10:00:05");
  // X is the fake clock's time as chart days, 5 s after the first point.
  EXPECT_DOUBLE_EQ(points[1].X, GraphDateTimeX({2026, 12, 15, 10, 0, 5, 0, 2}));
  // After the first point the caption names the peer address.
  EXPECT_EQ(w.Caption(), "% Loss from 192.168.1.20 (Interval: 5 sec)");
  EXPECT_EQ(w.Chart().TitleLines().front(), "Intervals 1 - 2 (of 2)");
  EXPECT_EQ(w.GroupBoxSelectPage.Caption(), "Current Page: 1 (of 1)");
}

TEST_F(GraphWindowsTest, SequenceGapsGiveRedYellowAndGreenMarks) {
  struct Case {
    uint16_t gap;
    std::vector<double> ys;
  };
  // A gap below 100 adds that many points at Y 1 and then a green 2. A gap of 100 or more adds a
  // single point at 0.5 instead. A gap of 0 gives only the green 2.
  const std::vector<Case> cases = {
      {0, {2.0}},
      {5, {1, 1, 1, 1, 1, 2}},
      {100, {0.5, 2}},
      {65535, {0.5, 2}},
  };
  auto& w = windows_.ReceivedSequence;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    w.ResetGraph();
    // The point counter starts at 1 after a reset; each point takes the counter as its X and then
    // advances it.
    EXPECT_EQ(w.PointCounter(), 1);
    w.AddSequenceGap(c.gap);
    EXPECT_EQ(Ys(w.Chart().Series(0)), c.ys);
    EXPECT_EQ(w.PointCounter(), 1 + static_cast<int>(c.ys.size()));
    EXPECT_EQ(w.Chart().Series(0).Points().back().Color, 0x008000u);
    EXPECT_EQ(w.Chart().Series(0).Points().front().X, 1.0);
  }

  w.ResetGraph();
  w.AddSequenceGap(99);
  EXPECT_EQ(w.Chart().PointCount(), 100u);
  // Gap 99 gives 99 red points plus the green one.
  EXPECT_EQ(Colors(w.Chart().Series(0)).front(), 0xFF0000u);
  w.AddSequenceGap(100);
  // Gap 100 adds one yellow point at index 100, and the green point after it gets X 102.
  EXPECT_EQ(w.Chart().Series(0).Points()[100].Color, 0xFFFF00u);
  EXPECT_EQ(w.Chart().Series(0).Points()[101].X, 102.0);
  EXPECT_EQ(w.Caption(), "Sequence of received packets from 192.168.1.20");
  // The page size is 100 and the page stays 1, so the title shows 1 - 100 of 102.
  EXPECT_EQ(w.Chart().TitleLines().front(), "Packets 1 - 100 (of 102)");

  // A reset leaves the caption as it is.
  w.ResetGraph();
  EXPECT_EQ(w.Caption(), "Sequence of received packets from 192.168.1.20");
  EXPECT_EQ(w.Chart().PointCount(), 0u);
}

TEST_F(GraphWindowsTest, SequencePointsEachLeaveTheFullSeriesOnTheirOwn) {
  auto& w = windows_.ReceivedSequence;
  // With capacity 50, each added point drops one old point on its own.
  capacityText_ = "50";
  for (int i = 0; i < 50; ++i) w.AddSequenceGap(0);
  w.AddSequenceGap(3);  // four more points: the four oldest leave
  EXPECT_EQ(w.Chart().PointCount(), 50u);
  // X runs on from 1, so after 54 points the survivors are X 5 to 54.
  EXPECT_EQ(w.Chart().Series(0).Points().front().X, 5.0);
  EXPECT_EQ(w.Chart().Series(0).Points().back().X, 54.0);
}

TEST_F(GraphWindowsTest, PacketDelayColours) {
  // The colour and the class its legend entry names.
  const std::vector<std::tuple<double, Rgb, std::string>> cases = {
      {0, 0x008000, "< 10 ms"},        {9.9, 0x008000, "< 10 ms"},      {10, 0xFFFF00, "10 - 100 ms"},
      {99.9, 0xFFFF00, "10 - 100 ms"}, {100, 0x800080, "100 - 500 ms"}, {499, 0x800080, "100 - 500 ms"},
      {500, 0xFF0000, ">= 500 ms"},    {60000, 0xFF0000, ">= 500 ms"},
  };
  auto& w = windows_.PacketDelays;
  EXPECT_EQ(w.Caption(), "Delay Time for received echo packets in milliseconds");
  for (const auto& [delay, color, title] : cases) w.AddPacketDelay(delay);
  ASSERT_EQ(w.Chart().PointCount(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [delay, color, title] = cases[i];
    EXPECT_EQ(w.Chart().Series(0).Points()[i].Color, color) << delay;
    EXPECT_EQ(w.Chart().Series(0).Points()[i].Y, delay);
    EXPECT_EQ(w.Chart().ColorTitle(color), title) << delay;
  }
  EXPECT_EQ(w.Caption(), "Packet delays of received frames from 192.168.1.20 in msec");
  // A reset restores the caption without the peer address.
  w.ResetGraph();
  EXPECT_EQ(w.Caption(), "Delay Time for received echo packets in milliseconds");
}

TEST_F(GraphWindowsTest, IntervalGraphsAddAverageAndMaximum) {
  auto& jitter = windows_.JitterPerInterval;
  auto& delay = windows_.DelayPerInterval;
  EXPECT_EQ(jitter.Caption(), "Average and max. Jitter");
  EXPECT_EQ(jitter.Chart().TitleLines().front(), "Average and maximum Jitter in msec");
  EXPECT_EQ(delay.Caption(), "Average and max. Delay per Interval");

  capacityText_ = "";  // counts as 1000
  // With 1001 adds, each of the two series keeps 1000 points. The first add leaves, so the jitter
  // series starts at Y 1.
  for (uint32_t i = 0; i < 1001; ++i) {
    jitter.AddIntervalJitter(i, 2 * i);
    delay.AddIntervalDelay(i + 1, i + 5);
  }
  for (TGraphWindow* w : {static_cast<TGraphWindow*>(&jitter), static_cast<TGraphWindow*>(&delay)}) {
    ASSERT_EQ(w->Chart().SeriesCount(), 2);
    EXPECT_EQ(w->Chart().Series(0).Count(), 1000u);
    EXPECT_EQ(w->Chart().Series(1).Count(), 1000u);
    // The first argument goes to the blue series 0 and the second to the red series 1.
    EXPECT_EQ(w->Chart().Series(0).Points().front().Color, 0x0000FFu);
    EXPECT_EQ(w->Chart().Series(1).Points().front().Color, 0xFF0000u);
  }
  EXPECT_EQ(jitter.Chart().Series(0).Points().front().Y, 1);
  EXPECT_EQ(jitter.Chart().Series(1).Points().back().Y, 2000);
  EXPECT_EQ(delay.Chart().Series(0).Points().back().Y, 1001);
  EXPECT_EQ(delay.Chart().Series(1).Points().back().Y, 1005);
  EXPECT_EQ(jitter.Caption(), "Average and max. Jitter from 192.168.1.20");
  EXPECT_EQ(delay.Caption(), "Average and max. Delay per Interval from 192.168.1.20");
}

TEST_F(GraphWindowsTest, DisabledGraphicsChangeNothingButResetsStillEmpty) {
  auto& w = windows_.PacketDelays;
  // The page, caption and title are recorded before disabling, so they can be compared afterwards.
  w.CheckBoxAutoUpdate.SetChecked(true);
  w.SetPointsPerPage(5);
  for (int i = 0; i < 7; ++i) w.AddPacketDelay(1);
  w.BtnFirstPageClick();
  const std::string caption = w.Caption();
  const std::string title = w.Chart().TitleLines().front();

  ports_.Disabled = true;
  // With the ports disabled, no add changes any window's points or caption.
  for (TGraphWindow* window : windows_.TimeGraphs()) {
    SCOPED_TRACE(window->Name());
    const size_t before = window->Chart().PointCount();
    const std::string windowCaption = window->Caption();
    windows_.ReceivedSequence.AddSequenceGap(5);
    windows_.ReceivedPercentage.AddReceivedPercentage(50);
    windows_.PacketDelays.AddPacketDelay(20);
    windows_.JitterPerInterval.AddIntervalJitter(1, 2);
    windows_.DelayPerInterval.AddIntervalDelay(1, 2);
    EXPECT_EQ(window->Chart().PointCount(), before);
    EXPECT_EQ(window->Caption(), windowCaption);
  }
  // The sequence counter stays at 1, and the delay window keeps page 1 although auto update is on.
  EXPECT_EQ(windows_.ReceivedSequence.PointCounter(), 1);
  EXPECT_EQ(w.Chart().Page(), 1);
  EXPECT_EQ(w.Caption(), caption);
  EXPECT_EQ(w.Chart().TitleLines().front(), title);

  // A reset still empties the chart while disabled.
  w.ResetGraph();
  EXPECT_EQ(w.Chart().PointCount(), 0u);
}

TEST_F(GraphWindowsTest, AutoUpdateFollowsTheLastPageOnlyWhenChecked) {
  auto& w = windows_.ReceivedPercentage;
  // With auto update unchecked, 150 points leave the view on page 1.
  w.SetPointsPerPage(100);
  for (int i = 0; i < 150; ++i) w.AddReceivedPercentage(100);
  EXPECT_EQ(w.Chart().Page(), 1);  // unchecked: the page the user chose stays
  w.CheckBoxAutoUpdate.SetChecked(true);
  // Once checked, each add moves to the last page: 151 points make page 2, and 251 make page 3.
  w.AddReceivedPercentage(100);
  EXPECT_EQ(w.Chart().Page(), 2);
  for (int i = 0; i < 100; ++i) w.AddReceivedPercentage(100);
  EXPECT_EQ(w.Chart().Page(), 3);
  EXPECT_EQ(w.GroupBoxSelectPage.Caption(), "Current Page: 3 (of 3)");
  EXPECT_EQ(w.Chart().TitleLines().front(), "Intervals 201 - 251 (of 251)");
}

TEST_F(GraphWindowsTest, PageCommandsStayWithinThePages) {
  auto& w = windows_.PacketDelays;
  w.SetPointsPerPage(100);
  for (int i = 0; i < 250; ++i) w.AddPacketDelay(1);
  EXPECT_EQ(w.GroupBoxSelectPage.Caption(), "Current Page: 1 (of 3)");

  // Previous on page 1 and Next on the last page stay where they are.
  const std::vector<std::pair<Button*, int>> steps = {
      {&w.BtnPrevPage, 1}, {&w.BtnNextPage, 2},  {&w.BtnNextPage, 3}, {&w.BtnNextPage, 3},
      {&w.BtnPrevPage, 2}, {&w.BtnFirstPage, 1}, {&w.BtnLastPage, 3},
  };
  for (const auto& [button, page] : steps) {
    button->Click();
    EXPECT_EQ(w.Chart().Page(), page) << button->Name();
  }
  EXPECT_EQ(w.GroupBoxSelectPage.Caption(), "Current Page: 3 (of 3)");
  EXPECT_EQ(w.Chart().TitleLines().front(), "Packets 201 - 250 (of 250)");

  // A new page size applies at once.
  w.SetPointsPerPage(50);
  // The page number is kept at a new size, so page 3 of 5 shows points 101 - 150.
  EXPECT_EQ(w.GroupBoxSelectPage.Caption(), "Current Page: 3 (of 5)");
  EXPECT_EQ(w.Chart().TitleLines().front(), "Packets 101 - 150 (of 250)");
}

TEST_F(GraphWindowsTest, WindowsAreNamedStoredAndHelped) {
  struct Expect {
    TGraphWindow* window;
    std::string name, section, anchor, chart;
  };
  // Each window's name, the settings section of its auto-update box, its help anchor and its
  // chart's name.
  const std::vector<Expect> expected = {
      {&windows_.ReceivedSequence, "FormGraphReceivedSequence", "GraphReceivedSequence", "#RedGreenGraphic", "Chart1"},
      {&windows_.PacketDelays, "FormGraphPacketDelays", "GraphPacketDelays", "#IntervalGraphicDelay",
       "ChartEchoDelays"},
      {&windows_.ReceivedPercentage, "FormGraphReceivedPercentage", "GraphReceivedPercentage", "#IntervalGraphic",
       "ChartReceivedFramesPercentage"},
      {&windows_.JitterPerInterval, "FormGraphJitterPerInterval", "GraphJitterPerInterval", "#IntervalGraphicJitter",
       "ChartJitterPerInterval"},
      {&windows_.DelayPerInterval, "FormGraphDelayPerInterval", "GraphDelayPerInterval", "#IntervalGraphicDelay",
       "ChartDelayPerInterval"},
  };
  std::vector<std::string> opened;
  SetHelpOpener([&](const std::string& anchor) { opened.push_back(anchor); });
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.window->Name(), e.name);
    EXPECT_FALSE(e.window->Visible());
    EXPECT_EQ(e.window->CheckBoxAutoUpdate.StorageSection(), e.section);
    EXPECT_EQ(e.window->CheckBoxAutoUpdate.StorageKey(), "AutoUpdate");
    EXPECT_EQ(e.window->Chart().ChartName(), e.chart);
    e.window->FormHelp();
    EXPECT_EQ(opened.back(), e.anchor);
    // The config button of each window shows the ports' configuration once, so the five windows
    // count 5.
    e.window->BtnConfig.Click();
  }
  SetHelpOpener(nullptr);
  EXPECT_EQ(ports_.ConfigShown, 5);
}

TEST_F(GraphWindowsTest, SavingAPageDrawsItsChartAndKeepsTheWindowAsItWas) {
  auto& w = windows_.ReceivedSequence;
  // 25 points at 10 per page; Next shows page 2, whose first point is index 10.
  w.SetPointsPerPage(10);
  for (int i = 0; i < 25; ++i) w.AddSequenceGap(0);
  w.BtnNextPageClick();
  std::string error;

  // A hidden window is shown for the GIF draw and hidden again afterwards; a window already shown
  // stays shown.
  ASSERT_TRUE(w.SaveGraphPageAsGif(TempPath("seq-2.gif"), error));
  EXPECT_FALSE(w.Visible());
  w.Show();
  ASSERT_TRUE(w.SaveGraphPageAsGif(TempPath("seq-2b.gif"), error));
  EXPECT_TRUE(w.Visible());
  w.Hide();
  // The bitmap is drawn without showing the window.
  ASSERT_TRUE(w.SaveGraphPageAsBitmap(TempPath("seq-2.bmp"), error));
  EXPECT_FALSE(w.Visible());

  ASSERT_EQ(painter_.Calls.size(), 3u);
  EXPECT_EQ(painter_.Calls[0].Kind, "gif");
  EXPECT_TRUE(painter_.Calls[0].WindowVisible);  // shown so that it paints the page
  EXPECT_EQ(painter_.Calls[0].Chart, "Chart1");
  EXPECT_EQ(painter_.Calls[0].File, TempPath("seq-2.gif"));
  EXPECT_EQ(painter_.Calls[0].PageFirst, 10u);
  EXPECT_EQ(painter_.Calls[2].Kind, "bmp");
  EXPECT_FALSE(painter_.Calls[2].WindowVisible);

  painter_.Fails = true;
  // A failed draw passes the painter's error on and still hides the window again.
  EXPECT_FALSE(w.SaveGraphPageAsGif(TempPath("x.gif"), error));
  EXPECT_EQ(error, "disk full");
  EXPECT_FALSE(w.Visible());

  // Ports without a painter make saving fail with a non-empty error, and the window is not left
  // shown.
  w.SetPorts(ports_.Ports(nullptr));
  error.clear();
  EXPECT_FALSE(w.SaveGraphPageAsBitmap(TempPath("y.bmp"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(w.Visible());
}

TEST_F(GraphWindowsTest, DistributionWindowFillsItsPiesAndSplitsItsWidth) {
  auto& w = windows_.DelayAndJitterDistribution;
  EXPECT_EQ(w.Caption(), "Distribution of Packet Delays and Packet Jitter");
  // The window is 640 by 350, and the delay pie takes half the width.
  EXPECT_EQ(w.Width(), 640);
  EXPECT_EQ(w.Height(), 350);
  EXPECT_EQ(w.DelayChartWidth(), 320);

  TGraphClasses classes;
  classes.Borders[2] = 5;
  classes.Borders[19] = 750;
  classes.Colors[2] = 0x00FF00;
  classes.Colors[20] = 0xFF0000;
  TGraphClassCounts counts{};
  counts[2] = 3;
  counts[20] = 1;
  ports_.Disabled = true;  // the pies do not look at it
  w.ShowDelayDistribution(counts, classes);
  w.ShowJitterDistribution(TGraphClassCounts{}, classes);
  ASSERT_EQ(w.ChartDelayDistribution.Slices().size(), 2u);
  // Only classes 2 and 20 have counts. Their labels use borders 2 and 19, and 3 of the 4 values
  // give 75%.
  EXPECT_EQ(w.ChartDelayDistribution.Slices()[0].Label, "< 5ms");
  EXPECT_EQ(w.ChartDelayDistribution.Slices()[1].Label, ">= 750ms");
  EXPECT_DOUBLE_EQ(w.ChartDelayDistribution.Percentage(0), 75);
  EXPECT_TRUE(w.ChartJitterDistribution.Slices().empty());
  EXPECT_EQ(w.ChartJitterDistribution.Title(), "Distribution of  average Packet Jitter");

  // A width of 301 splits into 150 for delay and 151 for jitter.
  w.SetWidth(301);
  w.FormResize();
  EXPECT_EQ(w.DelayChartWidth(), 150);
  EXPECT_EQ(w.JitterChartWidth(), 151);
  // The splitter stays within 50 of either side: 290 gives 251 (301 − 50), and 10 gives 50.
  w.SplitterMoved(290);
  EXPECT_EQ(w.DelayChartWidth(), 251);
  w.SplitterMoved(10);
  EXPECT_EQ(w.DelayChartWidth(), 50);

  std::string error;
  // Saving a pie goes through the painter under the distribution window's name and the pie chart's
  // name.
  ASSERT_TRUE(w.SaveChartAsBitmap(w.ChartJitterDistribution, TempPath("jitter.bmp"), error));
  ASSERT_EQ(painter_.Calls.size(), 1u);
  EXPECT_EQ(painter_.Calls[0].Window, "FormGraphDelayAndJitterDistribution");
  EXPECT_EQ(painter_.Calls[0].Chart, "ChartJitterDistribution");
}

}  // namespace
}  // namespace corv::testing
