#pragma once
// The Qt Charts views of the graph windows. All behaviour (points, capacity, paging,
// titles, captions) lives in the window models; a view lays out the chart and the
// page box, binds the controls by name and draws the points of the current page. The
// views together are the program's chart painter: they render a chart into a picture
// file, also while its window is hidden and on a display-less (offscreen) platform.
//
// Window thread only.
#include <QChartView>
#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "results/graph_painter.h"
#include "results/graph_windows.h"

class QAbstractAxis;
class QGroupBox;
class QLineSeries;
class QScatterSeries;
class QSplitter;
class QStackedBarSeries;
class QValueAxis;

namespace corv {

class FormBinder;

// The chart widget of a graph window. The received-sequence chart may be panned
// horizontally with the mouse.
class GraphChartView final : public QChartView {
  Q_OBJECT
 public:
  GraphChartView(QChart* chart, bool horizontalPanning, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool panning_ = false;
  bool dragging_ = false;
  QPointF last_;
};

// One of the five time-graph windows: the chart over the page box.
class TimeGraphView final : public QWidget {
  Q_OBJECT
 public:
  explicit TimeGraphView(TGraphWindow& form, QWidget* parent = nullptr);
  ~TimeGraphView() override;

  TGraphWindow& Model() { return form_; }
  FormBinder& Binder() { return *binder_; }
  GraphChartView* ChartView() { return chartView_; }
  QGroupBox* PageBox() { return pageBox_; }

  // The chart as it shows the current page, at the chart widget's size.
  QImage ChartPicture();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The chart's width in pixels, also while the window is hidden.
  int ChartWidth() const;
  void BuildChart();
  void ScheduleRefresh();
  void Refresh();
  void RefreshLine();
  void RefreshPoints();
  void RefreshBars();
  void RefreshStackedBars();
  void RefreshTitle();

  TGraphWindow& form_;
  const TTimeGraph& graph_;
  QChart* chart_;
  GraphChartView* chartView_;
  QGroupBox* pageBox_;
  FormBinder* binder_;
  QAbstractAxis* xAxis_ = nullptr;  // date-time, value or bar category axis by the style
  QValueAxis* yAxis_ = nullptr;
  QLineSeries* line_ = nullptr;
  std::map<Rgb, QScatterSeries*> marks_;  // the point marks by colour
  QStackedBarSeries* bars_ = nullptr;
  int chartSubscription_ = 0;
  bool refreshPending_ = false;
  bool stale_ = true;  // the model changed while the window was hidden
};

// The distribution window: the delay pie and the jitter pie side by side.
class DistributionGraphView final : public QWidget {
  Q_OBJECT
 public:
  explicit DistributionGraphView(TFormGraphDelayAndJitterDistribution& form, QWidget* parent = nullptr);
  ~DistributionGraphView() override;

  TFormGraphDelayAndJitterDistribution& Model() { return form_; }
  FormBinder& Binder() { return *binder_; }
  // chart: "ChartDelayDistribution" or "ChartJitterDistribution"; nullptr otherwise.
  QChartView* ChartView(const std::string& chart);
  QSplitter* Splitter() { return splitter_; }

  // The named chart as it shows now; a null image for an unknown name.
  QImage ChartPicture(const std::string& chart);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Pie;
  void RefreshPie(Pie& pie);
  void LayoutLegend(Pie& pie);
  void ApplySplit();

  TFormGraphDelayAndJitterDistribution& form_;
  QSplitter* splitter_;
  std::vector<std::unique_ptr<Pie>> pies_;
  FormBinder* binder_;
  int formSubscription_ = 0;
  bool applying_ = false;
};

// The views of all graph windows of the program, and the chart painter that the
// window models draw their pictures with (give it as TGraphPorts::Painter).
class GraphViews final : public TGraphPainter {
 public:
  explicit GraphViews(TGraphWindows& windows);
  ~GraphViews() override;

  TimeGraphView* View(const TGraphWindow& window);
  DistributionGraphView& Distribution() { return *distribution_; }

  bool SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                         std::string& error) override;
  bool SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                       std::string& error) override;

 private:
  // The picture of the named chart of a window; false with the reason when there is none.
  bool Picture(const Form& window, const std::string& chart, QImage& picture, std::string& error);

  std::vector<std::unique_ptr<TimeGraphView>> timeGraphs_;
  std::unique_ptr<DistributionGraphView> distribution_;
};

}  // namespace corv
