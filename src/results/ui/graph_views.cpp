#include "results/ui/graph_views.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "common/ui/form_binder.h"
#include "common/ui/named_widget.h"
#include "results/ui/gif_writer.h"

namespace corv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QColor Colour(Rgb rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu));
}

// A point's x (days since 30.12.1899, local time) on a date-time axis.
qint64 AxisMsecs(double x) {
  const LocalDateTime t = GraphXDateTime(x);
  return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second, t.Millisecond)).toMSecsSinceEpoch();
}

// Labels and titles of Qt Charts are rich text: "< 10ms" must not read as a tag.
QString Rich(const std::string& text) {
  return Q(text).toHtmlEscaped();
}

void SetTimeRange(QDateTimeAxis* axis, double firstX, double lastX) {
  const qint64 from = AxisMsecs(firstX);
  qint64 to = AxisMsecs(lastX);
  if (to <= from) to = from + 1000;  // one point: a second beside it
  axis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
}

// minTop keeps whole-number labels apart on a chart of small values.
void SetValueRange(QValueAxis* axis, double top, double minTop) {
  axis->setRange(0, std::max(top, minTop));
  axis->applyNiceNumbers();
}

// Bars stand side by side in page order, numbered by their place in the series. Their
// times would not fit below a page of more than a few bars, so the axis title names the
// time span of the page.
void SetBarCategories(QBarCategoryAxis* axis, const TGraphSeries& series, size_t first, size_t count) {
  QStringList categories;
  for (size_t i = 0; i < count; ++i) categories << QString::number(first + i + 1);
  axis->clear();
  axis->append(categories);
  // Hidden labels would also take the title's room: they stay, drawn invisibly.
  axis->setLabelsColor(count <= 12 ? QColor(Qt::black) : QColor(Qt::transparent));
  QString span;
  if (count > 0) {
    const QString from = Q(series.Points()[first].Label);
    const QString to = Q(series.Points()[first + count - 1].Label);
    span = from == to ? from : from + QStringLiteral(" - ") + to;
  }
  axis->setTitleText(span);
  // An axis without categories would go on showing the last ones.
  axis->setVisible(count > 0);
}

// The first point of the current page and the number of points of series on it.
std::pair<size_t, size_t> PageRange(const TTimeGraph& graph, const TGraphSeries& series) {
  const size_t first = std::min(graph.PageFirst(), series.Count());
  return {first, std::min(graph.PageCount(), series.Count() - first)};
}

// A widget's picture at its size in pixels, whatever the screen's scale, also while
// its window is hidden: grabbing sends the resize events a hidden widget still owes.
QImage RenderWidget(QWidget* widget) {
  // Layout requests of the chart are posted events: let them run before the picture.
  QCoreApplication::sendPostedEvents();
  QImage picture = widget->grab().toImage();
  if (picture.devicePixelRatio() == 1.0) return picture.convertToFormat(QImage::Format_RGB32);
  // A scaled screen: draw again at one pixel per unit.
  QImage plain(widget->size(), QImage::Format_RGB32);
  plain.fill(Qt::white);
  widget->render(&plain);
  return plain;
}

}  // namespace

// Chart view ------------------------------------------------------------------------

GraphChartView::GraphChartView(QChart* chart, bool horizontalPanning, QWidget* parent)
    : QChartView(chart, parent), panning_(horizontalPanning) {
  setRenderHint(QPainter::Antialiasing);
}

void GraphChartView::mousePressEvent(QMouseEvent* event) {
  if (panning_ && event->button() == Qt::LeftButton) {
    dragging_ = true;
    last_ = event->position();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void GraphChartView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const QPointF now = event->position();
    chart()->scroll(last_.x() - now.x(), 0);
    last_ = now;
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void GraphChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

// Time graphs -----------------------------------------------------------------------

TimeGraphView::TimeGraphView(TGraphWindow& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), graph_(form.Chart()) {
  setObjectName(Q(form.Name()));
  resize(form.Width() > 0 ? form.Width() : 640, form.Height() > 0 ? form.Height() : 400);

  chart_ = new QChart;
  chart_->legend()->hide();
  chart_->setBackgroundRoundness(0);
  chartView_ = new GraphChartView(chart_, graph_.Style() == TGraphStyle::Points, this);
  chartView_->setObjectName(Q(graph_.ChartName()));

  pageBox_ = new QGroupBox(this);
  pageBox_->setObjectName(QStringLiteral("GroupBoxSelectPage"));
  auto* row = new QHBoxLayout(pageBox_);
  for (const char* name : {"BtnFirstPage", "BtnPrevPage", "BtnNextPage", "BtnLastPage"}) {
    row->addWidget(Named<QPushButton>(name, pageBox_));
  }
  row->addWidget(Named<QCheckBox>("CheckBoxAutoUpdate", pageBox_));
  row->addStretch();
  auto* config = Named<QPushButton>("BtnConfig", pageBox_);
  config->setText(QStringLiteral("Config"));
  row->addWidget(config);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(chartView_, 1);
  layout->addWidget(pageBox_);

  // The page box's title is the model's page caption (bound by name).
  chartSubscription_ = form.Chart().Subscribe([this] { ScheduleRefresh(); });
  binder_ = new FormBinder(form, this);
  BuildChart();
  Refresh();
}

TimeGraphView::~TimeGraphView() {
  form_.Chart().Unsubscribe(chartSubscription_);
}

void TimeGraphView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Refresh();
}

// Values may arrive once per echoed frame: the chart is redrawn once per turn of the
// main loop, and not at all while its window is hidden.
void TimeGraphView::ScheduleRefresh() {
  stale_ = true;
  if (refreshPending_ || !isVisible()) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    if (stale_ && isVisible()) Refresh();
  });
}

// The series and axes live as long as the chart; a redraw replaces their values.
void TimeGraphView::BuildChart() {
  auto* y = new QValueAxis;
  yAxis_ = y;
  chart_->addAxis(y, Qt::AlignLeft);
  switch (graph_.Style()) {
    case TGraphStyle::Line: {
      auto* x = new QDateTimeAxis;
      x->setFormat(QStringLiteral("hh:mm:ss"));
      x->setTickCount(5);
      xAxis_ = x;
      chart_->addAxis(x, Qt::AlignBottom);
      y->setLabelFormat(QStringLiteral("%g%%"));
      line_ = new QLineSeries;
      line_->setPointsVisible(false);
      chart_->addSeries(line_);
      line_->attachAxis(x);
      line_->attachAxis(y);
      break;
    }
    case TGraphStyle::Points: {
      auto* x = new QValueAxis;
      x->setLabelFormat(QStringLiteral("%.0f"));
      xAxis_ = x;
      chart_->addAxis(x, Qt::AlignBottom);
      y->setRange(0, 3);
      y->setLabelsVisible(false);
      y->setGridLineVisible(false);
      y->setTitleText(QStringLiteral("       Received"));
      auto* right = new QValueAxis;
      right->setRange(0, 3);
      right->setLabelsVisible(false);
      right->setGridLineVisible(false);
      right->setTitleText(QStringLiteral("Missing"));
      chart_->addAxis(right, Qt::AlignRight);
      break;
    }
    case TGraphStyle::Bars:
    case TGraphStyle::StackedBars: {
      auto* x = new QBarCategoryAxis;
      xAxis_ = x;
      chart_->addAxis(x, Qt::AlignBottom);
      y->setLabelFormat(QStringLiteral("%.0f"));
      bars_ = new QStackedBarSeries;
      bars_->setBarWidth(0.9);
      chart_->addSeries(bars_);
      bars_->attachAxis(x);
      bars_->attachAxis(y);
      break;
    }
  }
}

void TimeGraphView::Refresh() {
  stale_ = false;
  switch (graph_.Style()) {
    case TGraphStyle::Line: RefreshLine(); break;
    case TGraphStyle::Points: RefreshPoints(); break;
    case TGraphStyle::Bars: RefreshBars(); break;
    case TGraphStyle::StackedBars: RefreshStackedBars(); break;
  }
  RefreshTitle();
}

void TimeGraphView::RefreshTitle() {
  QStringList lines;
  for (const auto& line : graph_.TitleLines()) lines << Rich(line);
  chart_->setTitle(lines.join(QStringLiteral("<br>")));
}

void TimeGraphView::RefreshLine() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(count));
  double top = 0;
  for (size_t i = first; i < first + count; ++i) {
    const TGraphPoint& p = series.Points()[i];
    points.append(QPointF(static_cast<qreal>(AxisMsecs(p.X)), p.Y));
    top = std::max(top, p.Y);
  }
  line_->replace(points);
  // The points share one colour in practice; the line takes the newest one's.
  QPen pen(count > 0 ? Colour(series.Points()[first + count - 1].Color) : QColor(Qt::red));
  pen.setWidth(2);
  line_->setPen(pen);
  SetTimeRange(static_cast<QDateTimeAxis*>(xAxis_), count > 0 ? series.Points()[first].X : 0,
               count > 0 ? series.Points()[first + count - 1].X : 0);
  SetValueRange(yAxis_, top, 1);
}

void TimeGraphView::RefreshPoints() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  // One scatter series per colour: small upright rectangles.
  std::map<Rgb, QList<QPointF>> byColour;
  for (auto& [colour, marks] : marks_) byColour[colour];  // colours gone from the page are emptied
  for (size_t i = first; i < first + count; ++i) {
    const TGraphPoint& p = series.Points()[i];
    byColour[p.Color].append(QPointF(p.X, p.Y));
  }
  for (auto& [colour, points] : byColour) {
    QScatterSeries*& marks = marks_[colour];
    if (marks == nullptr) {
      marks = new QScatterSeries;
      marks->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
      marks->setMarkerSize(6);
      marks->setColor(Colour(colour));
      marks->setBorderColor(Colour(colour));
      chart_->addSeries(marks);
      marks->attachAxis(xAxis_);
      marks->attachAxis(yAxis_);
    }
    marks->replace(points);
  }
  const double from = count > 0 ? series.Points()[first].X : 1;
  const double to = count > 0 ? series.Points()[first + count - 1].X : 1;
  static_cast<QValueAxis*>(xAxis_)->setRange(from - 1, std::max(to + 1, from + 1));
}

void TimeGraphView::RefreshBars() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  // Each bar in its own colour: one bar set per colour, stacked, each set holding a
  // value only where its colour is the bar's, so that every bar shows one colour.
  std::vector<Rgb> colours;
  for (size_t i = first; i < first + count; ++i) {
    const Rgb c = series.Points()[i].Color;
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  }
  bars_->clear();
  double top = 0;
  for (const Rgb c : colours) {
    auto* set = new QBarSet(Q(GraphColorText(c)));
    set->setColor(Colour(c));
    set->setBorderColor(Colour(c));
    for (size_t i = first; i < first + count; ++i) {
      const TGraphPoint& p = series.Points()[i];
      set->append(p.Color == c ? p.Y : 0.0);
      top = std::max(top, p.Y);
    }
    bars_->append(set);
  }
  SetBarCategories(static_cast<QBarCategoryAxis*>(xAxis_), series, first, count);
  SetValueRange(yAxis_, top, 5);
}

void TimeGraphView::RefreshStackedBars() {
  const TGraphSeries& average = graph_.Series(0);
  const TGraphSeries& maximum = graph_.Series(1);
  const auto [first, count] = PageRange(graph_, average);
  // The maximum stands on the average: its part above the average is drawn on top, so
  // that the bar reaches the maximum and its lower part shows the average.
  bars_->clear();
  auto* lower = new QBarSet(Q(average.Name()));
  auto* upper = new QBarSet(Q(maximum.Name()));
  double top = 0;
  for (size_t i = first; i < first + count; ++i) {
    const TGraphPoint& a = average.Points()[i];
    const TGraphPoint& m = i < maximum.Count() ? maximum.Points()[i] : a;
    lower->append(a.Y);
    upper->append(std::max(0.0, m.Y - a.Y));
    top = std::max({top, a.Y, m.Y});
    if (i == first) {
      lower->setColor(Colour(a.Color));
      lower->setBorderColor(Colour(a.Color));
      upper->setColor(Colour(m.Color));
      upper->setBorderColor(Colour(m.Color));
    }
  }
  bars_->append(lower);
  bars_->append(upper);
  SetBarCategories(static_cast<QBarCategoryAxis*>(xAxis_), average, first, count);
  SetValueRange(yAxis_, top, 5);
}

QImage TimeGraphView::ChartPicture() {
  if (stale_) Refresh();
  // Layout requests of the chart are posted events: let them run before the grab.
  return RenderWidget(chartView_);
}

// Distribution ----------------------------------------------------------------------

struct DistributionGraphView::Pie {
  TPieChart& model;
  QChart* chart = nullptr;
  QChartView* view = nullptr;
  QPieSeries* series = nullptr;
  int subscription = 0;
};

DistributionGraphView::DistributionGraphView(TFormGraphDelayAndJitterDistribution& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
  setObjectName(Q(form.Name()));
  resize(form.Width() > 0 ? form.Width() : 640, form.Height() > 0 ? form.Height() : 350);

  splitter_ = Named<QSplitter>("Splitter", this);
  splitter_->setOrientation(Qt::Horizontal);
  splitter_->setChildrenCollapsible(false);
  for (TPieChart* model : {&form.ChartDelayDistribution, &form.ChartJitterDistribution}) {
    auto pie = std::make_unique<Pie>(Pie{*model});
    pie->chart = new QChart;
    pie->chart->setTitle(Q(model->Title()));
    pie->chart->legend()->setAlignment(Qt::AlignBottom);
    pie->chart->setBackgroundRoundness(0);
    pie->series = new QPieSeries;
    pie->series->setName(Q(model->SeriesTitle()));
    pie->series->setObjectName(Q(model->SeriesName()));
    pie->chart->addSeries(pie->series);
    pie->view = new QChartView(pie->chart, splitter_);
    pie->view->setObjectName(Q(model->ChartName()));
    pie->view->setRenderHint(QPainter::Antialiasing);
    pie->view->setMinimumWidth(50);
    splitter_->addWidget(pie->view);
    Pie* raw = pie.get();
    pie->subscription = model->Subscribe([this, raw] {
      RefreshPie(*raw);
      ApplySplit();
    });
    RefreshPie(*raw);
    pies_.push_back(std::move(pie));
  }
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int pos, int) {
    if (!applying_) form_.SplitterMoved(pos);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  binder_ = new FormBinder(form, this);
  ApplySplit();
}

DistributionGraphView::~DistributionGraphView() {
  for (auto& pie : pies_) pie->model.Unsubscribe(pie->subscription);
}

QChartView* DistributionGraphView::ChartView(const std::string& chart) {
  for (auto& pie : pies_) {
    if (pie->model.ChartName() == chart) return pie->view;
  }
  return nullptr;
}

void DistributionGraphView::RefreshPie(Pie& pie) {
  pie.series->clear();
  const auto& slices = pie.model.Slices();
  for (size_t i = 0; i < slices.size(); ++i) {
    QPieSlice* slice = pie.series->append(Rich(slices[i].Label), slices[i].Value);
    slice->setColor(Colour(slices[i].Color));
    slice->setBorderColor(Qt::white);
    slice->setLabelVisible(true);
    slice->setLabelArmLengthFactor(0.1);
  }
  // The slice labels mark the slices; the legend below tells label and share.
  const auto markers = pie.chart->legend()->markers(pie.series);
  for (qsizetype i = 0; i < markers.size() && i < static_cast<qsizetype>(slices.size()); ++i) {
    const size_t n = static_cast<size_t>(i);
    const QString label = Rich(slices[n].Label);
    const QString percent = QString::number(pie.model.Percentage(n), 'f', 1) + QStringLiteral(" %");
    markers[i]->setLabel(pie.model.LabelFirstInLegend() ? label + QStringLiteral(" ") + percent
                                                        : percent + QStringLiteral(" ") + label);
  }
}

void DistributionGraphView::ApplySplit() {
  const int delay = form_.DelayChartWidth();
  const int jitter = form_.JitterChartWidth();
  if (delay <= 0 || jitter <= 0) return;
  const QList<int> sizes{delay, jitter};
  if (splitter_->sizes() == sizes) return;
  applying_ = true;
  splitter_->setSizes(sizes);
  applying_ = false;
}

void DistributionGraphView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The binder has told the model the new width by now (it filters the event first).
  form_.FormResize();
  ApplySplit();
}

QImage DistributionGraphView::ChartPicture(const std::string& chart) {
  QChartView* view = ChartView(chart);
  if (view == nullptr) return {};
  return RenderWidget(view);
}

// All views and the painter ---------------------------------------------------------

GraphViews::GraphViews(TGraphWindows& windows) {
  for (TGraphWindow* window : windows.TimeGraphs()) timeGraphs_.push_back(std::make_unique<TimeGraphView>(*window));
  distribution_ = std::make_unique<DistributionGraphView>(windows.DelayAndJitterDistribution);
}

GraphViews::~GraphViews() = default;

TimeGraphView* GraphViews::View(const TGraphWindow& window) {
  for (auto& view : timeGraphs_) {
    if (&view->Model() == &window) return view.get();
  }
  return nullptr;
}

bool GraphViews::Picture(const Form& window, const std::string& chart, QImage& picture, std::string& error) {
  for (auto& view : timeGraphs_) {
    if (&view->Model() == &window && view->Model().Chart().ChartName() == chart) {
      picture = view->ChartPicture();
      break;
    }
  }
  if (&distribution_->Model() == &window) picture = distribution_->ChartPicture(chart);
  if (picture.isNull()) {
    error = "No chart \"" + chart + "\" in the window \"" + window.Name() + "\".";
    return false;
  }
  return true;
}

bool GraphViews::SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                                   std::string& error) {
  QImage picture;
  return Picture(window, chart, picture, error) && WriteBitmapFile(picture, fileName, error);
}

bool GraphViews::SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                                 std::string& error) {
  // The window has just been shown: let it lay out and paint before the picture.
  QCoreApplication::processEvents();
  QImage picture;
  return Picture(window, chart, picture, error) &&
         corv::SaveCanvasAsGif(picture, picture.width(), picture.height(), fileName, error);
}

}  // namespace corv
