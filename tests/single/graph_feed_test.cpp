/*
 * Checks that TGraphFeed, used through its TReceiverGraphs interface, puts each receiver value
 * into the matching chart of TGraphWindows, opens and closes the graph windows, labels the
 * distribution slices by the program's classes and follows the settings of the configuration form.
 * SetUp opens the configuration, builds a graph configuration window on it, gives the windows the
 * receiver fake, that window and an empty third port, and only then connects the graph settings.
 * TearDown undoes these steps in reverse order.
 */
#include "single/graph_feed.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/form_conf.h"
#include "results/fake_graph_ports.h"
#include "support/configured_window_fixture.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class GraphFeedTest : public ConfiguredWindowTest {
 protected:
  void SetUp() override {
    ConfiguredWindowTest::SetUp();
    OpenConf();
    confWindow_ = std::make_unique<TGraphConfWindow>(*conf_);
    // The port order is receiver, configuration window, then an empty slot.
    windows_.SetPorts({&receiver_, confWindow_.get(), nullptr});
    ConnectGraphSettings(windows_, *conf_);
  }
  void TearDown() override {
    // Ports are cleared before confWindow_ is destroyed, so windows_ no longer holds its raw
    // pointer.
    windows_.SetPorts({});
    confWindow_.reset();
    conf_.reset();
    ConfiguredWindowTest::TearDown();
  }

  // The address text comes back in the packet delay caption checked in the first test.
  FakeGraphPorts receiver_{"00-11-22-33-44-55", 10};
  std::unique_ptr<TGraphConfWindow> confWindow_;
  // Declaration order is construction order: windows_ is built on the fixture's clock before
  // feed_, which takes it by reference.
  TGraphWindows windows_{time_};
  TGraphFeed feed_{windows_};
};

TEST_F(GraphFeedTest, EachReceiverValueEndsInItsOwnGraph) {
  // Calls go through the base interface, so the test covers the routing the receiver itself would
  // use.
  TReceiverGraphs& graphs = feed_;
  graphs.AddSequenceGap(2);
  graphs.AddReceivedPercentage(90);
  graphs.AddPacketDelay(12.5);
  graphs.AddIntervalJitter(3, 8);
  graphs.AddIntervalDelay(20, 40);

  // A gap of 2 leaves three points in the sequence chart.
  EXPECT_EQ(windows_.ReceivedSequence.Chart().PointCount(), 3u);
  ASSERT_EQ(windows_.ReceivedPercentage.Chart().PointCount(), 1u);
  // A received percentage of 90 is charted as 10.
  EXPECT_EQ(windows_.ReceivedPercentage.Chart().Series(0).Points()[0].Y, 10);
  ASSERT_EQ(windows_.PacketDelays.Chart().PointCount(), 1u);
  EXPECT_EQ(windows_.PacketDelays.Chart().Series(0).Points()[0].Y, 12.5);
  // Interval graphs have two series: the first argument goes to series 0 and the second to series
  // 1.
  EXPECT_EQ(windows_.JitterPerInterval.Chart().Series(0).Points().at(0).Y, 3);
  EXPECT_EQ(windows_.JitterPerInterval.Chart().Series(1).Points().at(0).Y, 8);
  EXPECT_EQ(windows_.DelayPerInterval.Chart().Series(0).Points().at(0).Y, 20);
  EXPECT_EQ(windows_.DelayPerInterval.Chart().Series(1).Points().at(0).Y, 40);
  EXPECT_EQ(windows_.PacketDelays.Caption(), "Packet delays of received frames from 00-11-22-33-44-55 in msec");

  // ResetGraph empties only the chart it names; resetting the distribution leaves the
  // jitter-per-interval chart with its point.
  graphs.ResetGraph(TReceiverGraph::PacketDelays);
  graphs.ResetGraph(TReceiverGraph::DelayAndJitterDistribution);
  EXPECT_EQ(windows_.PacketDelays.Chart().PointCount(), 0u);
  EXPECT_EQ(windows_.ReceivedSequence.Chart().PointCount(), 3u);
  graphs.ResetGraph(TReceiverGraph::ReceivedSequence);
  EXPECT_EQ(windows_.ReceivedSequence.Chart().PointCount(), 0u);
  EXPECT_EQ(windows_.JitterPerInterval.Chart().PointCount(), 1u);
}

TEST_F(GraphFeedTest, WindowsOpenOneByOneAndCloseTogether) {
  const TReceiverGraph all[] = {
      TReceiverGraph::ReceivedPercentage, TReceiverGraph::ReceivedSequence, TReceiverGraph::PacketDelays,
      TReceiverGraph::JitterPerInterval,  TReceiverGraph::DelayPerInterval, TReceiverGraph::DelayAndJitterDistribution,
  };
  const char* names[] = {
      "FormGraphReceivedPercentage", "FormGraphReceivedSequence", "FormGraphPacketDelays",
      "FormGraphJitterPerInterval",  "FormGraphDelayPerInterval", "FormGraphDelayAndJitterDistribution",
  };
  // Each window is checked by name before it opens, and shows once OpenGraph is called for it.
  for (size_t i = 0; i < std::size(all); ++i) {
    EXPECT_EQ(feed_.Window(all[i]).Name(), names[i]);
    feed_.OpenGraph(all[i]);
    EXPECT_TRUE(feed_.Window(all[i]).Visible());
  }
  // One CloseGraphs call hides all six windows.
  feed_.CloseGraphs();
  for (TReceiverGraph graph : all) EXPECT_FALSE(feed_.Window(graph).Visible());
}

TEST_F(GraphFeedTest, DistributionsTakeTheProgramsClasses) {
  // Only class 20 has a count, so one delay slice is expected; its label and color come from the
  // class, not from the count.
  TClassCounts counts{};
  counts[20] = 4;
  feed_.ShowDelayDistribution(counts);
  const auto& delays = windows_.DelayAndJitterDistribution.ChartDelayDistribution.Slices();
  ASSERT_EQ(delays.size(), 1u);
  EXPECT_EQ(delays[0].Label, ">= 750ms");  // the default delay classes
  EXPECT_EQ(delays[0].Color, ToRgb(GetDelayColor(20)));

  counts = {};
  counts[1] = 2;
  feed_.ShowJitterDistribution(counts);
  const auto& jitter = windows_.DelayAndJitterDistribution.ChartJitterDistribution.Slices();
  ASSERT_EQ(jitter.size(), 1u);
  // The jitter label is built from the border of the class, so it follows any change to
  // GetJitterBorder.
  EXPECT_EQ(jitter[0].Label, "< " + std::to_string(GetJitterBorder(1)) + "ms");
  EXPECT_EQ(jitter[0].Color, ToRgb(GetJitterColor(1)));
}

TEST_F(GraphFeedTest, ConfigurationSettingsGovernTheGraphs) {
  // Capacity read at every value.
  conf_->SpinEditMaxPointsGraphPacketDelays.SetValue(50);
  // Capacity 50 with 60 values drops the oldest ten, so the first point left is 10.
  for (int i = 0; i < 60; ++i) feed_.AddPacketDelay(i);
  EXPECT_EQ(windows_.PacketDelays.Chart().PointCount(), 50u);
  EXPECT_EQ(windows_.PacketDelays.Chart().Series(0).Points().front().Y, 10);

  conf_->CheckBoxDisableAllGraphics.SetChecked(true);
  // With all graphics disabled both values are dropped: the last delay stays 59 and the sequence
  // chart stays empty.
  feed_.AddPacketDelay(1);
  feed_.AddSequenceGap(0);
  EXPECT_EQ(windows_.PacketDelays.Chart().Series(0).Points().back().Y, 59);
  EXPECT_EQ(windows_.ReceivedSequence.Chart().PointCount(), 0u);
  conf_->CheckBoxDisableAllGraphics.SetChecked(false);
  // The configuration button of a graph opens the configuration window on its page of
  // graphics for time dependent course.
  conf_->SetActivePage(ConfPage::Misc);
  // The page is set to Misc first, so the check shows that the button moves it to GraphicsTime.
  windows_.PacketDelays.BtnConfigClick();
  EXPECT_EQ(conf_->ActivePage(), ConfPage::GraphicsTime);
  EXPECT_TRUE(conf_->Visible());

  // Points per page: all at once after loading, then each change as it happens.
  conf_->SpinEditMaxPointsPerPageGraphReceivedSequence.SetValue(20);
  // After the bulk apply only the sequence chart has 20; the packet delay chart keeps 100.
  ApplyGraphPointsPerPage(windows_, *conf_);
  EXPECT_EQ(windows_.ReceivedSequence.Chart().PointsPerPage(), 20);
  EXPECT_EQ(windows_.PacketDelays.Chart().PointsPerPage(), 100);

  TConfGraphs confGraphs(windows_);
  // With TConfGraphs as the form's port, a change of the spin edit reaches the charts at once; one
  // setting covers both interval charts.
  conf_->SetPorts({nullptr, &confGraphs, nullptr});
  conf_->SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval.SetValue(30);
  EXPECT_EQ(windows_.JitterPerInterval.Chart().PointsPerPage(), 30);
  EXPECT_EQ(windows_.DelayPerInterval.Chart().PointsPerPage(), 30);
  EXPECT_EQ(windows_.ReceivedPercentage.Chart().PointsPerPage(), 100);
  // The distribution window has no points per page, so setting it by name fails.
  EXPECT_FALSE(SetGraphPointsPerPage(windows_, "FormGraphDelayAndJitterDistribution", 5));

  // "Set all graphic sizes" sizes the five time graphs, not the distribution window;
  // placing a graph has no window in this version.
  const int distributionWidth = windows_.DelayAndJitterDistribution.Width();
  conf_->SpinEditSetAllGraphicSizesWidth.SetValue(420);
  conf_->SpinEditSetAllGraphicSizesHeight.SetValue(310);
  ASSERT_TRUE(conf_->BtnSetAllGraphicsSizes.Enabled());
  conf_->BtnSetAllGraphicsSizesClick();
  for (TGraphWindow* window : windows_.TimeGraphs()) {
    EXPECT_EQ(window->Width(), 420) << window->Name();
    EXPECT_EQ(window->Height(), 310) << window->Name();
  }
  EXPECT_EQ(windows_.DelayAndJitterDistribution.Width(), distributionWidth);
  // The adjust button for one graph stays disabled.
  EXPECT_FALSE(conf_->BtnAdjustGraphPacketDelays.Enabled());
  // The ports are cleared before confGraphs goes out of scope.
  conf_->SetPorts({});
}

}  // namespace
}  // namespace corv::testing
