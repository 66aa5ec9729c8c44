// The graph windows on screen: controls bound by name, the page box and title following
// the model, only the current page drawn, page commands from the buttons, and the
// pictures the painter writes (read back by ImageMagick's identify and Qt's reader):
// sizes, the GIF frame, and the series' colours on a page with points.
#include "results/ui/graph_views.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QGroupBox>
#include <QImageReader>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTextDocument>
#include <QValueAxis>
#include <cstdlib>
#include <memory>

#include "common/ui/form_binder.h"
#include "config/distribution_classes.h"
#include "results/fake_graph_ports.h"
#include "support/services_fixture.h"

namespace corv::testing {
namespace {

struct Identified {
  QString format;
  int width = 0;
  int height = 0;
  int colours = 0;
};

Identified Identify(const std::string& path) {
  QProcess process;
  process.start(QStringLiteral("identify"),
                {QStringLiteral("-format"), QStringLiteral("%m %w %h %k\\n"), QString::fromStdString(path)});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n').value(0).split(u' ');
  Identified id;
  if (parts.size() == 4) id = {parts[0], parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
  return id;
}

QImage ReadBack(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
  return image.convertToFormat(QImage::Format_RGB32);
}

// Pixels of exactly this colour (a series colour; the antialiased edges do not count).
int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
  return n;
}

// Points drawn by a chart: the values of every series, whatever its kind.
int DrawnPoints(QChart* chart) {
  int n = 0;
  for (QAbstractSeries* s : chart->series()) {
    if (auto* xy = qobject_cast<QXYSeries*>(s)) n += static_cast<int>(xy->count());
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
      // Every bar set holds a value per bar; count the bars once.
      if (!bars->barSets().isEmpty()) n += static_cast<int>(bars->barSets().front()->count());
    }
  }
  return n;
}

class GraphViewsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    windows_ = std::make_unique<TGraphWindows>(time_);
    views_ = std::make_unique<GraphViews>(*windows_);
    windows_->SetPorts(ports_.Ports(views_.get()));
  }
  void TearDown() override {
    views_.reset();
    windows_.reset();
    ServicesTest::TearDown();
  }
  // The pictures go to CORV_SCREENSHOT_DIR when set, to look at them.
  std::string PicturePath(const std::string& name) const {
    const char* dir = std::getenv("CORV_SCREENSHOT_DIR");
    return dir != nullptr && *dir != 0 ? std::string(dir) + "/" + name : TempPath(name);
  }
  // Lets posted redraws run.
  static void Settle() { QCoreApplication::processEvents(); }

  std::unique_ptr<TGraphWindows> windows_;
  std::unique_ptr<GraphViews> views_;
  FakeGraphPorts ports_{"192.168.10.20", 10};
};

TEST_F(GraphViewsTest, EveryControlHasItsWidget) {
  for (TGraphWindow* window : windows_->TimeGraphs()) {
    TimeGraphView* view = views_->View(*window);
    ASSERT_NE(view, nullptr) << window->Name();
    EXPECT_EQ(view->objectName().toStdString(), window->Name());
    EXPECT_EQ(view->ChartView()->objectName().toStdString(), window->Chart().ChartName());
    // Every control is bound, the page caption as the page box's title.
    EXPECT_TRUE(view->Binder().Unbound().isEmpty()) << view->Binder().Unbound().join(',').toStdString();
    EXPECT_EQ(view->PageBox()->title().toStdString(), window->GroupBoxSelectPage.Caption());
    auto* autoUpdate = view->findChild<QCheckBox*>(QStringLiteral("CheckBoxAutoUpdate"));
    ASSERT_NE(autoUpdate, nullptr);
    EXPECT_EQ(autoUpdate->text(), QStringLiteral("Autom.Update"));
    EXPECT_EQ(view->windowTitle().toStdString(), window->Caption());
  }
  DistributionGraphView& pies = views_->Distribution();
  EXPECT_TRUE(pies.Binder().Unbound().isEmpty()) << pies.Binder().Unbound().join(',').toStdString();
  EXPECT_NE(pies.ChartView("ChartDelayDistribution"), nullptr);
  EXPECT_NE(pies.ChartView("ChartJitterDistribution"), nullptr);
  EXPECT_EQ(pies.windowTitle(), QStringLiteral("Distribution of Packet Delays and Packet Jitter"));
}

TEST_F(GraphViewsTest, OnlyTheCurrentPageIsDrawnAndTheButtonsPage) {
  auto& percentage = windows_->ReceivedPercentage;
  TimeGraphView* view = views_->View(percentage);
  percentage.SetPointsPerPage(100);
  percentage.Show();
  for (int i = 0; i < 250; ++i) {
    time_.Advance(1000);
    percentage.AddReceivedPercentage(i % 100);
  }
  Settle();
  // Without auto-update the chart stays on the first page.
  EXPECT_EQ(DrawnPoints(view->ChartView()->chart()), 100);
  EXPECT_EQ(view->PageBox()->title(), QStringLiteral("Current Page: 1 (of 3)"));
  // Below the caption (what the chart shows), the page line.
  EXPECT_TRUE(view->ChartView()->chart()->title().contains(QStringLiteral("<br>Intervals 1 - 100 (of 250)")));
  EXPECT_EQ(view->windowTitle(), QStringLiteral("% Loss from 192.168.10.20 (Interval: 10 sec)"));

  view->findChild<QPushButton*>(QStringLiteral("BtnLastPage"))->click();
  Settle();
  EXPECT_EQ(percentage.Chart().Page(), 3);
  EXPECT_EQ(DrawnPoints(view->ChartView()->chart()), 50);
  EXPECT_EQ(view->PageBox()->title(), QStringLiteral("Current Page: 3 (of 3)"));
  EXPECT_TRUE(view->ChartView()->chart()->title().contains(QStringLiteral("<br>Intervals 201 - 250 (of 250)")));

  view->findChild<QPushButton*>(QStringLiteral("BtnPrevPage"))->click();
  Settle();
  EXPECT_EQ(percentage.Chart().Page(), 2);
  // The second page's loss values are those of the points 101..200.
  auto* line = qobject_cast<QLineSeries*>(view->ChartView()->chart()->series().value(0));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->count(), 100);
  EXPECT_DOUBLE_EQ(line->at(0).y(), 100.0 - 0);  // value 100 % 100 = 0 received
  EXPECT_DOUBLE_EQ(line->at(99).y(), 100.0 - 99);

  percentage.ResetGraph();
  Settle();
  EXPECT_EQ(DrawnPoints(view->ChartView()->chart()), 0);
}

TEST_F(GraphViewsTest, HiddenWindowsRedrawWhenShownOrPainted) {
  auto& delays = windows_->PacketDelays;
  TimeGraphView* view = views_->View(delays);
  for (double d : {5.0, 50.0, 200.0, 900.0}) delays.AddPacketDelay(d);
  Settle();
  ASSERT_FALSE(view->isVisible());
  // The picture of a hidden window shows the model as it is now.
  const QImage picture = view->ChartPicture();
  EXPECT_EQ(DrawnPoints(view->ChartView()->chart()), 4);
  EXPECT_FALSE(picture.isNull());
  auto* bars = qobject_cast<QStackedBarSeries*>(view->ChartView()->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  // One bar set per delay colour; each bar holds a value in its own colour's set only.
  ASSERT_EQ(bars->barSets().size(), 4);
  for (int bar = 0; bar < 4; ++bar) {
    int nonZero = 0;
    for (QBarSet* set : bars->barSets()) nonZero += set->at(bar) != 0;
    EXPECT_EQ(nonZero, 1) << bar;
  }
}

TEST_F(GraphViewsTest, SequenceMarksGoInTheirColours) {
  auto& sequence = windows_->ReceivedSequence;
  TimeGraphView* view = views_->View(sequence);
  sequence.Show();
  sequence.AddSequenceGap(0);
  sequence.AddSequenceGap(3);
  sequence.AddSequenceGap(150);
  Settle();
  int green = 0, red = 0, yellow = 0;
  for (QAbstractSeries* s : view->ChartView()->chart()->series()) {
    auto* scatter = qobject_cast<QScatterSeries*>(s);
    ASSERT_NE(scatter, nullptr);
    const QRgb c = scatter->color().rgb() & 0xFFFFFFu;
    const int n = static_cast<int>(scatter->count());
    if (c == 0x008000) green += n;
    if (c == 0xFF0000) red += n;
    if (c == 0xFFFF00) yellow += n;
  }
  EXPECT_EQ(green, 3);
  EXPECT_EQ(red, 3);
  EXPECT_EQ(yellow, 1);
}

TEST_F(GraphViewsTest, SequenceChartPansSideways) {
  auto& sequence = windows_->ReceivedSequence;
  TimeGraphView* view = views_->View(sequence);
  sequence.Show();
  for (int i = 0; i < 40; ++i) sequence.AddSequenceGap(i % 3);
  Settle();
  QChart* chart = view->ChartView()->chart();
  auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
  auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  const double before = x->min();

  // Dragging to the left shows later points; the y axis stays at 0..3.
  QWidget* viewport = view->ChartView()->viewport();
  const QPointF from(viewport->width() / 2.0, viewport->height() / 2.0);
  const QPointF to = from - QPointF(100, 30);
  auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_GT(x->min(), before);
  EXPECT_DOUBLE_EQ(y->min(), 0);
  EXPECT_DOUBLE_EQ(y->max(), 3);
  sequence.Hide();
}

TEST_F(GraphViewsTest, GifOfAPageIsFramedAndShowsItsPoints) {
  auto& jitter = windows_->JitterPerInterval;
  TimeGraphView* view = views_->View(jitter);
  for (int i = 0; i < 20; ++i) {
    time_.Advance(10000);
    jitter.AddIntervalJitter(10 + i, 40 + 2 * i);
  }
  ASSERT_FALSE(jitter.Visible());
  std::string error;
  const std::string path = PicturePath("jitter.gif");
  ASSERT_TRUE(jitter.SaveGraphPageAsGif(path, error)) << error;
  // Shown for the picture, hidden again.
  EXPECT_FALSE(jitter.Visible());
  EXPECT_FALSE(view->isVisible());

  const QSize chart = view->ChartView()->size();
  const Identified id = Identify(path);
  EXPECT_EQ(id.format, "GIF");
  EXPECT_EQ(id.width, chart.width() + 4);
  EXPECT_EQ(id.height, chart.height() + 4);
  EXPECT_GT(id.colours, 2);

  const QImage back = ReadBack(path);
  ASSERT_EQ(back.size(), chart + QSize(4, 4));
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  EXPECT_EQ(back.pixel(back.width() / 2, 0), grey);
  EXPECT_EQ(back.pixel(0, back.height() / 2), grey);
  EXPECT_EQ(back.pixel(back.width() - 1, back.height() / 2), grey);
  EXPECT_EQ(back.pixel(back.width() / 2, back.height() - 2), grey);
  // The average bars (blue) and the maximum above them (red) are drawn.
  EXPECT_GT(CountColour(back, qRgb(0, 0, 0xFF)), 200);
  EXPECT_GT(CountColour(back, qRgb(0xFF, 0, 0)), 200);
}

TEST_F(GraphViewsTest, BitmapsOfTimeGraphsAndPies) {
  auto& delays = windows_->PacketDelays;
  for (int i = 0; i < 30; ++i) delays.AddPacketDelay(600);  // red bars
  std::string error;
  const std::string path = PicturePath("delays.bmp");
  ASSERT_TRUE(delays.SaveGraphPageAsBitmap(path, error)) << error;
  EXPECT_FALSE(delays.Visible());
  const QSize chart = views_->View(delays)->ChartView()->size();
  Identified id = Identify(path);
  EXPECT_EQ(id.format, "BMP3");  // a Windows 3 bitmap, BITMAPINFOHEADER
  EXPECT_EQ(id.width, chart.width());
  EXPECT_EQ(id.height, chart.height());
  EXPECT_GT(CountColour(ReadBack(path), qRgb(0xFF, 0, 0)), 500);

  // An empty page has no bar colour in it.
  delays.ResetGraph();
  ASSERT_TRUE(delays.SaveGraphPageAsBitmap(path, error)) << error;
  EXPECT_EQ(CountColour(ReadBack(path), qRgb(0xFF, 0, 0)), 0);

  auto& pies = windows_->DelayAndJitterDistribution;
  TGraphClasses classes;
  TGraphClassCounts counts{};
  for (int i = 1; i <= kGraphClassCount; ++i) {
    classes.Borders[i] = static_cast<uint16_t>(10 * i);
    classes.Colors[i] = i == 2 ? 0x00FF00 : 0x0000FF;
  }
  counts[2] = 3;
  counts[20] = 1;
  pies.ShowDelayDistribution(counts, classes);
  pies.ShowJitterDistribution(counts, classes);
  const std::string pie = PicturePath("delay-pie.bmp");
  ASSERT_TRUE(pies.SaveChartAsBitmap(pies.ChartDelayDistribution, pie, error)) << error;
  const QSize pieSize = views_->Distribution().ChartView("ChartDelayDistribution")->size();
  id = Identify(pie);
  EXPECT_EQ(id.format, "BMP3");  // a Windows 3 bitmap, BITMAPINFOHEADER
  EXPECT_EQ(id.width, pieSize.width());
  EXPECT_EQ(id.height, pieSize.height());
  const QImage piePicture = ReadBack(pie);
  // Three quarters green, one quarter blue.
  const int green = CountColour(piePicture, qRgb(0, 0xFF, 0));
  const int blue = CountColour(piePicture, qRgb(0, 0, 0xFF));
  EXPECT_GT(green, 100);
  EXPECT_GT(blue, 30);
  EXPECT_GT(green, 2 * blue);
}

TEST_F(GraphViewsTest, PieLegendsAndTheSplitter) {
  auto& pies = windows_->DelayAndJitterDistribution;
  DistributionGraphView& view = views_->Distribution();
  TGraphClasses classes;
  TGraphClassCounts counts{};
  for (int i = 1; i <= kGraphClassCount; ++i) classes.Borders[i] = static_cast<uint16_t>(50 * i);
  counts[1] = 1;
  counts[20] = 3;
  pies.ShowDelayDistribution(counts, classes);
  pies.ShowJitterDistribution(counts, classes);

  auto legend = [&](const char* chart) {
    QStringList labels;
    for (QLegendMarker* m : view.ChartView(chart)->chart()->legend()->markers()) labels << m->label();
    return labels;
  };
  // Legend texts are rich text: "<" is written as an entity, or the label would vanish.
  EXPECT_EQ(legend("ChartDelayDistribution"), (QStringList{"&lt; 50ms 25.0 %", "&gt;= 950ms 75.0 %"}));
  EXPECT_EQ(legend("ChartJitterDistribution"), (QStringList{"25.0 % &lt; 50ms", "75.0 % &gt;= 950ms"}));

  pies.ShowDelayDistribution(TGraphClassCounts{}, classes);
  auto* series = qobject_cast<QPieSeries*>(view.ChartView("ChartDelayDistribution")->chart()->series().value(0));
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->count(), 0);

  // The window's width splits in halves; the splitter moves the border in the model.
  pies.Show();
  view.resize(700, 350);
  Settle();
  EXPECT_EQ(pies.Width(), 700);
  EXPECT_EQ(pies.DelayChartWidth(), 350);
  const QList<int> sizes = view.Splitter()->sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_EQ(sizes[0] + sizes[1] + view.Splitter()->handleWidth(), 700);
  EXPECT_NEAR(sizes[0], sizes[1], view.Splitter()->handleWidth() + 1);
  pies.Hide();
}

// A painter that looks at the chart at the moment its picture is taken.
class WatchingPainter final : public TGraphPainter {
 public:
  WatchingPainter(GraphViews& views, std::function<void(const Form&)> watch)
      : views_(views), watch_(std::move(watch)) {}
  bool SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                         std::string& error) override {
    const bool saved = views_.SaveChartAsBitmap(window, chart, fileName, error);
    watch_(window);
    return saved;
  }
  bool SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                       std::string& error) override {
    const bool saved = views_.SaveCanvasAsGif(window, chart, fileName, error);
    watch_(window);
    return saved;
  }

 private:
  GraphViews& views_;
  std::function<void(const Form&)> watch_;
};

// A 20 s G.711 test (50 frames a second, 1 s intervals) with some loss, one long gap and
// delays spread from 5 to 120 ms, as the receiver hands it to the windows; frames many
// times that for a long test.
void FillLikeATest(TGraphWindows& windows, VirtualTime& time, int seconds = 20) {
  TDistributionClasses classes;
  TGraphClasses delayClasses;
  TGraphClasses jitterClasses;
  for (int i = 1; i <= kGraphClassCount; ++i) {
    delayClasses.Borders[i] = classes.DelayBorders[i];
    delayClasses.Colors[i] = ToRgb(classes.DelayColors[i]);
    jitterClasses.Borders[i] = classes.JitterBorders[i];
    jitterClasses.Colors[i] = ToRgb(classes.JitterColors[i]);
  }
  auto classOf = [](const TGraphClasses& c, double value) {
    for (int i = 1; i < kGraphClassCount; ++i) {
      if (c.Borders[i] > 0 && value < c.Borders[i]) return i;
    }
    return kGraphClassCount;
  };
  TGraphClassCounts delayCounts{};
  TGraphClassCounts jitterCounts{};
  uint32_t seed = 12345;
  auto random = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(below));
  };
  for (int second = 0; second < seconds; ++second) {
    int received = 0;
    double delaySum = 0;
    double delayMax = 0;
    double jitterSum = 0;
    double jitterMax = 0;
    double lastDelay = 0;
    for (int frame = 0; frame < 50; ++frame) {
      time.Advance(20);
      if (random(40) == 0) continue;  // lost: counted as a gap before the next frame
      const uint16_t gap =
          second == 12 && frame == 0 ? 150 : static_cast<uint16_t>(random(30) == 0 ? 1 + random(3) : 0);
      windows.ReceivedSequence.AddSequenceGap(gap);
      const double delay = 5 + random(60) + random(56);
      windows.PacketDelays.AddPacketDelay(delay);
      ++delayCounts[static_cast<size_t>(classOf(delayClasses, delay))];
      ++received;
      delaySum += delay;
      delayMax = std::max(delayMax, delay);
      const double jitter = received > 1 ? std::abs(delay - lastDelay) * (1 + second % 6) / 12 : 0;
      jitterSum += jitter;
      jitterMax = std::max(jitterMax, jitter);
      lastDelay = delay;
    }
    const double averageJitter = received > 0 ? jitterSum / received : 0;
    windows.ReceivedPercentage.AddReceivedPercentage(received * 2.0);
    windows.JitterPerInterval.AddIntervalJitter(static_cast<uint32_t>(averageJitter), static_cast<uint32_t>(jitterMax));
    windows.DelayPerInterval.AddIntervalDelay(static_cast<uint32_t>(received > 0 ? delaySum / received : 0),
                                              static_cast<uint32_t>(delayMax));
    ++jitterCounts[static_cast<size_t>(classOf(jitterClasses, averageJitter))];
  }
  windows.DelayAndJitterDistribution.ShowDelayDistribution(delayCounts, delayClasses);
  windows.DelayAndJitterDistribution.ShowJitterDistribution(jitterCounts, jitterClasses);
}

// Every picture of a test as the single-test page writes them: the pages and the whole test
// of each time graph, and both pies. Set CORV_SCREENSHOT_DIR to look at them.
TEST_F(GraphViewsTest, PicturesOfATestTellWhatTheyShow) {
  ports_.Interval = 1;
  FillLikeATest(*windows_, time_);
  std::string error;
  for (TGraphWindow* window : windows_->TimeGraphs()) {
    const std::string name = window->Chart().ChartName();
    window->BtnFirstPageClick();
    ASSERT_TRUE(window->SaveGraphPageAsGif(PicturePath(name + "-page1.gif"), error)) << error;
    ASSERT_TRUE(window->SaveGraphPageAsBitmap(PicturePath(name + "-page1.bmp"), error)) << error;
    ASSERT_TRUE(window->SaveOverviewPicture(PicturePath(name + "-all.gif"), true, error)) << error;

    // The title says what the chart shows, then which points of the test.
    views_->View(*window)->ChartPicture();
    QChart* chart = views_->View(*window)->ChartView()->chart();
    EXPECT_TRUE(chart->title().contains(QString::fromStdString(window->Caption()).toHtmlEscaped()))
        << name << ": " << chart->title().toStdString();
    EXPECT_TRUE(chart->title().contains(QString::fromStdString(window->Chart().PageTitle()))) << name;
  }
  // A small picture as the settings may ask for all graphs: every title line fits.
  for (TGraphWindow* window : windows_->TimeGraphs()) {
    window->SetWidth(420);
    window->SetHeight(280);
    ASSERT_TRUE(window->SaveGraphPageAsGif(PicturePath(window->Chart().ChartName() + "-small.gif"), error)) << error;
    QChart* chart = views_->View(*window)->ChartView()->chart();
    QFont bold = chart->titleFont();
    bold.setBold(true);
    QTextDocument text;
    for (const QString& line : chart->title().split("<br>")) {
      text.setHtml(line);
      EXPECT_LT(QFontMetricsF(bold).horizontalAdvance(text.toPlainText()), chart->size().width() - 20)
          << text.toPlainText().toStdString();
    }
  }
  auto& pies = windows_->DelayAndJitterDistribution;
  ASSERT_TRUE(pies.SaveChartAsBitmap(pies.ChartDelayDistribution, PicturePath("delay-pie.bmp"), error)) << error;
  ASSERT_TRUE(pies.SaveChartAsBitmap(pies.ChartJitterDistribution, PicturePath("jitter-pie.bmp"), error)) << error;
}

// What each axis measures, with its unit: the loss graph plots 100 - received.
TEST_F(GraphViewsTest, AxesSayWhatTheyMeasure) {
  FillLikeATest(*windows_, time_, 3);
  struct Case {
    TGraphWindow* window;
    const char* x;
    const char* y;
  };
  const Case cases[] = {
      {&windows_->ReceivedPercentage, "time of day", "lost frames in %"},
      {&windows_->ReceivedSequence, "frame number", "       Received"},
      {&windows_->PacketDelays, "echoed frame 1 - 100 (", "delay in ms"},
      {&windows_->JitterPerInterval, "interval 1 - 3 (", "jitter in ms"},
      {&windows_->DelayPerInterval, "interval 1 - 3 (", "delay in ms"},
  };
  for (const Case& c : cases) {
    QChart* chart = views_->View(*c.window)->ChartView()->chart();
    views_->View(*c.window)->ChartPicture();
    QAbstractAxis* x = chart->axes(Qt::Horizontal).value(0);
    QAbstractAxis* y = chart->axes(Qt::Vertical).value(0);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // Titles are rich text.
    EXPECT_TRUE(x->titleText().startsWith(QString::fromUtf8(c.x).toHtmlEscaped())) << x->titleText().toStdString();
    EXPECT_EQ(y->titleText(), QString::fromUtf8(c.y).toHtmlEscaped()) << c.window->Name();
    EXPECT_TRUE(x->isTitleVisible() && y->isTitleVisible());
  }
  // The bars' colours are told in a legend: average and maximum, the delay classes.
  auto legend = [&](TGraphWindow& window) {
    QChart* chart = views_->View(window)->ChartView()->chart();
    QStringList labels;
    if (chart->legend()->isVisible()) {
      for (QLegendMarker* m : chart->legend()->markers()) labels << m->label();
    }
    return labels;
  };
  EXPECT_EQ(legend(windows_->JitterPerInterval), (QStringList{"average", "maximum"}));
  EXPECT_EQ(legend(windows_->DelayPerInterval), (QStringList{"average", "maximum"}));
  // Delays of 5 to 120 ms: mostly the second class, some of the third (the first is rare).
  const QStringList delayClasses = legend(windows_->PacketDelays);
  EXPECT_TRUE(delayClasses.contains("10 - 100 ms")) << delayClasses.join('|').toStdString();
  EXPECT_TRUE(delayClasses.contains("100 - 500 ms")) << delayClasses.join('|').toStdString();
  for (const QString& entry : delayClasses) {
    EXPECT_TRUE(QStringList({"&lt; 10 ms", "10 - 100 ms", "100 - 500 ms", "&gt;= 500 ms"}).contains(entry))
        << entry.toStdString();
  }
}

// The pies tell every class and its share in a legend below the pie, in the chart, and
// put no labels beside the slices (thin slices side by side would run them together).
TEST_F(GraphViewsTest, PieLegendsHoldEveryClassBelowThePie) {
  FillLikeATest(*windows_, time_);
  auto& pies = windows_->DelayAndJitterDistribution;
  DistributionGraphView& view = views_->Distribution();
  for (const TPieChart* model : {&pies.ChartDelayDistribution, &pies.ChartJitterDistribution}) {
    ASSERT_GE(model->Slices().size(), 5u) << model->ChartName();
    view.ChartPicture(model->ChartName());
    QChart* chart = view.ChartView(model->ChartName())->chart();
    auto* series = qobject_cast<QPieSeries*>(chart->series().value(0));
    ASSERT_NE(series, nullptr);
    for (QPieSlice* slice : series->slices()) EXPECT_FALSE(slice->isLabelVisible()) << slice->label().toStdString();
    const auto markers = chart->legend()->markers(series);
    ASSERT_EQ(markers.size(), static_cast<qsizetype>(model->Slices().size()));
    for (qsizetype i = 0; i < markers.size(); ++i) {
      const size_t n = static_cast<size_t>(i);
      const QString share = QString::number(model->Percentage(n), 'f', 1) + " %";
      EXPECT_TRUE(markers[i]->label().contains(QString::fromStdString(model->Slices()[n].Label).toHtmlEscaped()));
      EXPECT_TRUE(markers[i]->label().contains(share)) << markers[i]->label().toStdString();
      EXPECT_TRUE(markers[i]->isVisible());
    }
    // The legend lies inside the picture, below the pie.
    const QRectF legend = chart->legend()->geometry();
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_TRUE(chart->rect().contains(legend)) << model->ChartName();
    EXPECT_GE(legend.top(), chart->plotArea().bottom() - 1) << model->ChartName();
    EXPECT_GT(chart->plotArea().height(), 80) << model->ChartName();
  }
}

// The whole test on one picture: every point on the axes, bars that stay apart, drawn
// from the points of all pages; afterwards the window shows its page as before.
TEST_F(GraphViewsTest, OverviewHoldsTheWholeTestAndKeepsThePage) {
  for (TGraphWindow* window : windows_->TimeGraphs()) window->SetCapacityText([] { return std::string("10000"); });
  FillLikeATest(*windows_, time_, 120);  // 120 intervals, about 5800 frames
  std::string checked;
  WatchingPainter watching(*views_, [&](const Form& form) {
    for (TGraphWindow* window : windows_->TimeGraphs()) {
      if (&form != window) continue;
      const TGraphSeries& series = window->Chart().Series(0);
      QChart* chart = views_->View(*window)->ChartView()->chart();
      QAbstractAxis* x = chart->axes(Qt::Horizontal).value(0);
      if (auto* time = qobject_cast<QDateTimeAxis*>(x)) {
        auto at = [](const TGraphPoint& p) {
          const LocalDateTime t = GraphXDateTime(p.X);
          return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second, t.Millisecond));
        };
        EXPECT_LE(time->min(), at(series.Points().front()));
        EXPECT_GE(time->max(), at(series.Points().back()));
      } else if (auto* value = qobject_cast<QValueAxis*>(x)) {
        EXPECT_LE(value->min(), series.Points().front().X);
        EXPECT_GE(value->max(), series.Points().back().X);
      } else if (auto* bars = qobject_cast<QBarCategoryAxis*>(x)) {
        const QString all = QStringLiteral(" 1 - %1 (").arg(series.Count());
        EXPECT_TRUE(bars->titleText().contains(all)) << bars->titleText().toStdString();
        // Each bar keeps at least two pixels of its own.
        EXPECT_LE(bars->count() * 2, chart->plotArea().width()) << window->Name();
        EXPECT_GT(bars->count(), 20) << window->Name();
      }
      checked += window->Name() + " ";
    }
  });
  windows_->SetPorts(ports_.Ports(&watching));
  std::string error;
  for (TGraphWindow* window : windows_->TimeGraphs()) {
    window->SetPointsPerPage(50);
    window->BtnFirstPageClick();
    window->BtnNextPageClick();
    ASSERT_GT(window->Chart().Pages(), 2) << window->Name();
    ASSERT_TRUE(window->SaveOverviewPicture(PicturePath(window->Chart().ChartName() + "-long.gif"), true, error))
        << error;
    EXPECT_EQ(window->Chart().Page(), 2);
    EXPECT_EQ(window->Chart().PointsPerPage(), 50);
    EXPECT_EQ(window->GroupBoxSelectPage.Caption(), window->Chart().PageCaption());
    // The view draws the second page again.
    views_->View(*window)->ChartPicture();
    QChart* chart = views_->View(*window)->ChartView()->chart();
    if (window->Chart().Style() == TGraphStyle::Points) {
      auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
      ASSERT_NE(x, nullptr);
      const auto& points = window->Chart().Series(0).Points();
      EXPECT_LE(x->min(), points[50].X);
      EXPECT_GE(x->max(), points[99].X);
      EXPECT_LT(x->max(), points[101].X);
    } else {
      EXPECT_EQ(DrawnPoints(chart), 50) << window->Name();
    }
  }
  EXPECT_EQ(checked,
            "FormGraphReceivedSequence FormGraphPacketDelays FormGraphReceivedPercentage FormGraphJitterPerInterval "
            "FormGraphDelayPerInterval ");
}

TEST_F(GraphViewsTest, UnknownChartIsAClearError) {
  std::string error;
  EXPECT_FALSE(views_->SaveChartAsBitmap(windows_->PacketDelays, "ChartNoSuch", TempPath("x.bmp"), error));
  EXPECT_NE(error.find("ChartNoSuch"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(TempPath("x.bmp")));
  // A picture file that cannot be written names the file.
  EXPECT_FALSE(windows_->PacketDelays.SaveGraphPageAsGif(TempPath("missing/x.gif"), error));
  EXPECT_NE(error.find("missing/x.gif"), std::string::npos) << error;
}

}  // namespace
}  // namespace corv::testing
