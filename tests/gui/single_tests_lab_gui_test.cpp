// The sender and receiver windows during a real test on the lab: pings to the kernel of
// the other station, with both windows shown on the display (Xvfb in CI) and their
// counters moving; pictures of both windows are written (to CORV_SCREENSHOT_DIR when it
// is set). Needs root for the lab; skips, saying why, otherwise.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "realtime_lab.h"
#include "results/graph_windows.h"
#include "results/ui/graph_views.h"
#include "single/graph_feed.h"
#include "single/ui/form_receive_pkts_view.h"
#include "single/ui/form_send_pkts_view.h"
#include "single_station.h"

namespace corv::lab {
namespace {

class SingleTestsWindowsOnTheLab : public RealTimeLabTest {};

std::string LabelText(QWidget& view, const char* name) {
  auto* label = view.findChild<QLabel*>(name);
  return label ? label->text().toStdString() : std::string("<no ") + name + ">";
}

unsigned long Number(const std::string& text) {
  return std::strtoul(text.c_str(), nullptr, 10);
}

TEST_F(SingleTestsWindowsOnTheLab, SenderAndReceiverShowLiveCounters) {
  TNetnsScope inA(A().Namespace);
  ASSERT_TRUE(inA.Ok());
  TSingleStation a(*realTime_, A(), TempPath(""));
  FormSendPktsView senderView(a.Sender());
  FormReceivePktsView receiverView(a.Receiver());
  senderView.show();
  receiverView.show();

  a.SetUpStream(1, IpToText(B().Ip), 20, 214);  // G.711-like pings
  a.StartTestWithEcho();
  ASSERT_TRUE(a.Sender().SenderRunning()) << a.Sender().LastSenderError();
  Pump(1500);
  const unsigned long sentEarly = Number(LabelText(senderView, "LblFramesSent"));
  const unsigned long receivedEarly = Number(LabelText(receiverView, "LblFramesReceived"));
  Pump(1500);
  const unsigned long sentLater = Number(LabelText(senderView, "LblFramesSent"));
  const unsigned long receivedLater = Number(LabelText(receiverView, "LblFramesReceived"));
  EXPECT_GT(sentEarly, 20u);
  EXPECT_GT(sentLater, sentEarly + 40);  // about 75 more at 20 ms
  EXPECT_GT(receivedEarly, 10u);
  EXPECT_GT(receivedLater, receivedEarly + 40);
  EXPECT_EQ(LabelText(receiverView, "LblFramesLost"), "0");
  EXPECT_EQ(LabelText(senderView, "LblSenderState"), "--- Active ---");
  EXPECT_EQ(LabelText(receiverView, "LblReceiverState"), "--- Sender and Receiver active ---");

  const char* dir = std::getenv("CORV_SCREENSHOT_DIR");
  const std::string folder = dir != nullptr && *dir != 0 ? std::string(dir) + "/" : TempPath("");
  for (auto [view, name] : {std::pair<QWidget*, const char*>{&senderView, "sender-lab.png"},
                            std::pair<QWidget*, const char*>{&receiverView, "receiver-lab.png"}}) {
    const QImage shot = view->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(folder + name)));
  }

  a.Sender().BtnStopSENDClick();
  Pump(100);
  EXPECT_EQ(LabelText(senderView, "LblSenderState"), "--- Inactive ---");
  EXPECT_FALSE(a.Receiver().Running());
}

// The graph windows during the same kind of run: the receiver feeds them, they are
// shown on the display, and their pictures are written and are not blank.
TEST_F(SingleTestsWindowsOnTheLab, GraphWindowsFillDuringARun) {
  TNetnsScope inA(A().Namespace);
  ASSERT_TRUE(inA.Ok());
  TSingleStation a(*realTime_, A(), TempPath(""));
  TGraphWindows graphs{clock_};
  TGraphFeed feed(graphs);
  GraphViews views(graphs);
  TGraphReceiverSource receiver(a.Receiver());
  graphs.SetPorts({&receiver, nullptr, &views});
  a.Receiver().SetGraphs(&feed);
  a.Receiver().SpinEditReceiverInterval.SetValue(1);  // an interval point every second

  a.SetUpStream(1, IpToText(B().Ip), 20, 214);
  a.StartTestWithEcho();
  ASSERT_TRUE(a.Sender().SenderRunning()) << a.Sender().LastSenderError();
  for (TGraphWindow* w : graphs.TimeGraphs()) w->Show();
  graphs.DelayAndJitterDistribution.Show();
  Pump(3500);
  a.Sender().BtnStopSENDClick();  // the distributions are shown at the stop
  Pump(200);

  EXPECT_GT(graphs.PacketDelays.Chart().PointCount(), 100u);
  EXPECT_GT(graphs.ReceivedSequence.Chart().PointCount(), 100u);
  EXPECT_GE(graphs.ReceivedPercentage.Chart().PointCount(), 2u);
  EXPECT_GE(graphs.JitterPerInterval.Chart().PointCount(), 2u);
  EXPECT_GE(graphs.DelayPerInterval.Chart().PointCount(), 2u);

  const char* dir = std::getenv("CORV_SCREENSHOT_DIR");
  const std::string folder = dir != nullptr && *dir != 0 ? std::string(dir) + "/" : TempPath("");
  for (TGraphWindow* w : graphs.TimeGraphs()) {
    const std::string file = folder + w->Name() + "-lab.gif";
    std::string error;
    ASSERT_TRUE(w->SaveGraphPageAsGif(file, error)) << error;
    QImage picture(QString::fromStdString(file));
    ASSERT_FALSE(picture.isNull()) << file;
    EXPECT_GT(picture.width(), 100) << file;
  }
  QWidget& pies = views.Distribution();
  const QImage shot = pies.grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(folder + "distribution-lab.png")));
  a.Receiver().SetGraphs(nullptr);
}

}  // namespace
}  // namespace corv::lab
