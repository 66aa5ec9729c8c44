#include "results/ui/graph_views.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTextDocument>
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

// The most bars a chart of this width shows side by side: each keeps a few pixels, so
// that the bars of a long test do not run together into one block of colour.
size_t MaxBars(int chartWidth) {
  return std::max<size_t>(20, static_cast<size_t>(std::max(0, chartWidth - 90)) / 3);
}

// Points per bar: 1 while every point gets a bar of its own, else enough that the
// bars fit.
size_t PointsPerBar(size_t count, int chartWidth) {
  const size_t maxBars = MaxBars(chartWidth);
  return count <= maxBars ? 1 : (count + maxBars - 1) / maxBars;
}

// Bars stand side by side in page order, numbered by their place in the series. Their
// times would not fit below a page of more than a few bars, so the axis title names the
// numbers and the time span of the page (and how many points a bar stands for).
void SetBarCategories(QBarCategoryAxis* axis, const TTimeGraph& graph, const TGraphSeries& series, size_t first,
                      size_t count, size_t perBar, const QString& perBarText) {
  QStringList categories;
  for (size_t i = 0; i < count; i += perBar) categories << QString::number(first + i + 1);
  axis->clear();
  axis->append(categories);
  // Hidden labels would also take the title's room: they stay, drawn invisibly.
  axis->setLabelsColor(categories.size() <= 12 ? QColor(Qt::black) : QColor(Qt::transparent));
  QString title = Q(graph.XTitle());
  if (count > 0) {
    const QString from = Q(series.Points()[first].Label);
    const QString to = Q(series.Points()[first + count - 1].Label);
    title += QStringLiteral(" %1 - %2 (%3)")
                 .arg(first + 1)
                 .arg(first + count)
                 .arg(from == to ? from : from + QStringLiteral(" - ") + to);
    if (perBar > 1) title += QStringLiteral(", each bar: ") + perBarText.arg(perBar);
  }
  axis->setTitleText(title.toHtmlEscaped());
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
  if (!widget->isVisible()) {
    // A hidden widget takes its size only as it is drawn, and its chart lays itself out
    // for that size afterwards: one pixel drawn first lets both happen before the picture.
    QImage pixel(1, 1, QImage::Format_RGB32);
    widget->render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    QCoreApplication::sendPostedEvents();
  }
  QImage picture = widget->grab().toImage();
  if (picture.devicePixelRatio() == 1.0) return picture.convertToFormat(QImage::Format_RGB32);
  // A scaled screen: draw again at one pixel per unit.
  QImage plain(widget->size(), QImage::Format_RGB32);
  plain.fill(Qt::white);
  widget->render(&plain);
  return plain;
}

// Axis titles in the labels' size, not bold: a long title along the y axis fits the
// height of a small picture.
void StyleAxisTitles(QChart* chart) {
  for (QAbstractAxis* axis : chart->axes()) {
    QFont font = axis->labelsFont();
    font.setBold(false);
    axis->setTitleFont(font);
  }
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
  // The picture is small: the plot takes the room, not the border around it.
  chart_->setMargins(QMargins(6, 6, 6, 6));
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
  y->setTitleText(Rich(graph_.YTitle()));
  switch (graph_.Style()) {
    case TGraphStyle::Line: {
      auto* x = new QDateTimeAxis;
      x->setFormat(QStringLiteral("hh:mm:ss"));
      x->setTickCount(5);
      x->setTitleText(Rich(graph_.XTitle()));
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
      x->setTitleText(Rich(graph_.XTitle()));
      xAxis_ = x;
      chart_->addAxis(x, Qt::AlignBottom);
      y->setRange(0, 3);
      // Without labels the axis would give its title no room (it shows as an ellipsis):
      // the labels stay, drawn invisibly.
      y->setLabelsColor(Qt::transparent);
      y->setGridLineVisible(false);
      y->setTitleText(QStringLiteral("       Received"));
      auto* right = new QValueAxis;
      right->setRange(0, 3);
      right->setLabelsColor(Qt::transparent);
      right->setGridLineVisible(false);
      right->setTitleText(QStringLiteral("Missing"));
      chart_->addAxis(right, Qt::AlignRight);
      break;
    }
    case TGraphStyle::Bars:
    case TGraphStyle::StackedBars: {
      auto* x = new QBarCategoryAxis;
      // The bars mark their places; a grid line per bar would hatch a long test.
      x->setGridLineVisible(false);
      xAxis_ = x;
      chart_->addAxis(x, Qt::AlignBottom);
      y->setLabelFormat(QStringLiteral("%.0f"));
      bars_ = new QStackedBarSeries;
      bars_->setBarWidth(0.9);
      chart_->addSeries(bars_);
      bars_->attachAxis(x);
      bars_->attachAxis(y);
      // The bar colours mean something (the average and the maximum, the delay's class):
      // the legend tells what.
      chart_->legend()->setAlignment(Qt::AlignTop);
      chart_->legend()->show();
      break;
    }
  }
  StyleAxisTitles(chart_);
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

// The window's caption says what the chart shows and from where; the title lines below it
// which points of the test the page holds.
void TimeGraphView::RefreshTitle() {
  // A caption wider than a small picture breaks before the station's address, so that
  // it is not cut.
  QString caption = Q(form_.Caption());
  QFont bold = chart_->titleFont();
  bold.setBold(true);
  const qsizetype from = caption.indexOf(QStringLiteral(" from "));
  QStringList lines;
  if (from > 0 && QFontMetricsF(bold).horizontalAdvance(caption) > ChartWidth() - 40) {
    lines << caption.left(from) << caption.mid(from + 1);
  } else {
    lines << caption;
  }
  for (QString& line : lines) line = QStringLiteral("<b>") + line.toHtmlEscaped() + QStringLiteral("</b>");
  for (const auto& line : graph_.TitleLines()) lines << Rich(line);
  chart_->setTitle(lines.join(QStringLiteral("<br>")));
}

int TimeGraphView::ChartWidth() const {
  // A hidden window has not laid out its chart yet; the chart takes the window's width.
  return std::max(chartView_->width(), width() - 4);
}

void TimeGraphView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // How many bars fit and where the caption breaks depend on the width.
  ScheduleRefresh();
}

void TimeGraphView::RefreshLine() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  QList<QPointF> points;
  double top = 0;
  // The axis time of the first point; the others lie their distance in days after it (a
  // calendar conversion per point would cost more than drawing them).
  const double x0 = count > 0 ? series.Points()[first].X : 0;
  const qreal msecs0 = count > 0 ? static_cast<qreal>(AxisMsecs(x0)) : 0;
  auto at = [&](const TGraphPoint& p) { return QPointF(msecs0 + (p.X - x0) * 86400000.0, p.Y); };
  // More points than pixel columns: each column keeps its first, lowest, highest and last
  // point in their order, which draws the same line from a few thousand points at most.
  const size_t columns = static_cast<size_t>(std::max(1, ChartWidth()));
  const size_t perColumn = count > 4 * columns ? (count + columns - 1) / columns : 1;
  points.reserve(static_cast<qsizetype>(perColumn > 1 ? 4 * columns : count));
  for (size_t i = first; i < first + count; i += perColumn) {
    const size_t end = std::min(i + perColumn, first + count);
    size_t low = i;
    size_t high = i;
    for (size_t j = i; j < end; ++j) {
      if (series.Points()[j].Y < series.Points()[low].Y) low = j;
      if (series.Points()[j].Y > series.Points()[high].Y) high = j;
    }
    top = std::max(top, series.Points()[high].Y);
    size_t keep[] = {i, std::min(low, high), std::max(low, high), end - 1};
    for (size_t k = 0; k < 4; ++k) {
      if (k > 0 && keep[k] == keep[k - 1]) continue;
      points.append(at(series.Points()[keep[k]]));
    }
  }
  line_->replace(points);
  // The points share one colour in practice; the line takes the newest one's. Where the
  // points lie closer than two pixels (the whole of a long test) a thin line keeps the
  // course apart from a filled area.
  QPen pen(count > 0 ? Colour(series.Points()[first + count - 1].Color) : QColor(Qt::red));
  pen.setWidth(count * 2 > static_cast<size_t>(ChartWidth()) ? 1 : 2);
  line_->setPen(pen);
  SetTimeRange(static_cast<QDateTimeAxis*>(xAxis_), count > 0 ? series.Points()[first].X : 0,
               count > 0 ? series.Points()[first + count - 1].X : 0);
  SetValueRange(yAxis_, top, 1);
}

void TimeGraphView::RefreshPoints() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  const double from = count > 0 ? series.Points()[first].X : 1;
  const double to = count > 0 ? series.Points()[first + count - 1].X : 1;
  // Marks of one colour and height closer together than a pixel cover each other: one of
  // them is drawn, so that thousands of frames draw as fast as a page.
  const double pixel = (to - from) / std::max(1, ChartWidth() - 90);
  // One scatter series per colour: small upright rectangles.
  std::map<Rgb, QList<QPointF>> byColour;
  for (auto& [colour, marks] : marks_) byColour[colour];  // colours gone from the page are emptied
  std::map<std::pair<Rgb, double>, double> lastX;
  for (size_t i = first; i < first + count; ++i) {
    const TGraphPoint& p = series.Points()[i];
    const auto key = std::make_pair(p.Color, p.Y);
    const auto last = lastX.find(key);
    if (last != lastX.end() && p.X - last->second < pixel) continue;
    lastX[key] = p.X;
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
  static_cast<QValueAxis*>(xAxis_)->setRange(from - 1, std::max(to + 1, from + 1));
}

void TimeGraphView::RefreshBars() {
  const TGraphSeries& series = graph_.Series(0);
  const auto [first, count] = PageRange(graph_, series);
  // A bar for more than one point shows the highest of them, in its colour.
  const size_t perBar = PointsPerBar(count, ChartWidth());
  std::vector<const TGraphPoint*> bars;
  for (size_t i = first; i < first + count; i += perBar) {
    const TGraphPoint* highest = &series.Points()[i];
    for (size_t j = i + 1; j < std::min(i + perBar, first + count); ++j) {
      if (series.Points()[j].Y > highest->Y) highest = &series.Points()[j];
    }
    bars.push_back(highest);
  }
  // Each bar in its own colour: one bar set per colour, stacked, each set holding a
  // value only where its colour is the bar's, so that every bar shows one colour.
  std::vector<Rgb> colours;
  for (const TGraphPoint* p : bars) {
    if (std::find(colours.begin(), colours.end(), p->Color) == colours.end()) colours.push_back(p->Color);
  }
  bars_->clear();
  double top = 0;
  for (const Rgb c : colours) {
    const std::string title = graph_.ColorTitle(c);
    auto* set = new QBarSet(Rich(title.empty() ? GraphColorText(c) : title));
    set->setColor(Colour(c));
    set->setBorderColor(Colour(c));
    for (const TGraphPoint* p : bars) {
      set->append(p->Color == c ? p->Y : 0.0);
      top = std::max(top, p->Y);
    }
    bars_->append(set);
  }
  SetBarCategories(static_cast<QBarCategoryAxis*>(xAxis_), graph_, series, first, count, perBar,
                   QStringLiteral("the highest of %1"));
  SetValueRange(yAxis_, top, 5);
}

void TimeGraphView::RefreshStackedBars() {
  const TGraphSeries& average = graph_.Series(0);
  const TGraphSeries& maximum = graph_.Series(1);
  const auto [first, count] = PageRange(graph_, average);
  // A bar for more than one interval shows the mean of their averages and the highest
  // of their maxima.
  const size_t perBar = PointsPerBar(count, ChartWidth());
  // The maximum stands on the average: its part above the average is drawn on top, so
  // that the bar reaches the maximum and its lower part shows the average.
  bars_->clear();
  auto* lower = new QBarSet(Rich(average.Title()));
  auto* upper = new QBarSet(Rich(maximum.Title()));
  double top = 0;
  for (size_t i = first; i < first + count; i += perBar) {
    const size_t end = std::min(i + perBar, first + count);
    double sum = 0;
    double highest = 0;
    for (size_t j = i; j < end; ++j) {
      const TGraphPoint& a = average.Points()[j];
      const TGraphPoint& m = j < maximum.Count() ? maximum.Points()[j] : a;
      sum += a.Y;
      highest = std::max({highest, a.Y, m.Y});
    }
    const double mean = sum / static_cast<double>(end - i);
    lower->append(mean);
    upper->append(std::max(0.0, highest - mean));
    top = std::max(top, highest);
    if (i == first) {
      const TGraphPoint& a = average.Points()[i];
      const TGraphPoint& m = i < maximum.Count() ? maximum.Points()[i] : a;
      lower->setColor(Colour(a.Color));
      lower->setBorderColor(Colour(a.Color));
      upper->setColor(Colour(m.Color));
      upper->setBorderColor(Colour(m.Color));
    }
  }
  bars_->append(lower);
  bars_->append(upper);
  SetBarCategories(static_cast<QBarCategoryAxis*>(xAxis_), graph_, average, first, count, perBar,
                   QStringLiteral("%1 intervals"));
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
    pie->chart->setBackgroundRoundness(0);
    // The legend lies below the pie in columns (LayoutLegend): a single row of many
    // classes would cut every text away.
    QLegend* legend = pie->chart->legend();
    legend->detachFromChart();
    legend->setAlignment(Qt::AlignLeft);
    legend->setBackgroundVisible(false);
    legend->setBorderColor(Qt::transparent);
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
    connect(pie->chart, &QChart::geometryChanged, this, [this, raw] { LayoutLegend(*raw); });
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
    // White borders part the slices; a single slice would show its seam as a white line.
    slice->setBorderColor(slices.size() > 1 ? QColor(Qt::white) : Colour(slices[i].Color));
  }
  // Labels beside the slices would run into each other (many thin classes side by side)
  // or out of the picture: the legend below tells every slice's class and share.
  const auto markers = pie.chart->legend()->markers(pie.series);
  for (qsizetype i = 0; i < markers.size() && i < static_cast<qsizetype>(slices.size()); ++i) {
    const size_t n = static_cast<size_t>(i);
    const QString label = Rich(slices[n].Label);
    const QString percent = QString::number(pie.model.Percentage(n), 'f', 1) + QStringLiteral(" %");
    markers[i]->setLabel(pie.model.LabelFirstInLegend() ? label + QStringLiteral(" ") + percent
                                                        : percent + QStringLiteral(" ") + label);
  }
  LayoutLegend(pie);
}

// The legend's entries stand in columns of equal width below the pie, as many columns as
// the chart's width holds; the pie takes the room above them.
void DistributionGraphView::LayoutLegend(Pie& pie) {
  QLegend* legend = pie.chart->legend();
  const QRectF area = pie.chart->rect();
  const auto markers = legend->markers(pie.series);
  if (markers.isEmpty() || area.width() < 1) {
    pie.chart->setMargins(QMargins(4, 4, 4, 4));
    legend->setGeometry(QRectF(area.left(), area.bottom(), area.width(), 0));
    return;
  }
  // The entries' sizes as the legend draws them: laid out first in a single column of
  // the chart's width, where no text needs to be cut.
  legend->setGeometry(QRectF(area.left(), area.top(), area.width(), 1e6));
  legend->layout()->setGeometry(QRectF(QPointF(0, 0), legend->size()));
  QSizeF entry;
  for (QGraphicsItem* group : legend->childItems()) {
    for (QGraphicsItem* item : group->childItems()) {
      if (item->isVisible()) entry = entry.expandedTo(item->boundingRect().size());
    }
  }
  const qreal width = area.width() - 8;
  const int columns =
      std::clamp(static_cast<int>(width / std::max<qreal>(entry.width(), 1)), 1, static_cast<int>(markers.size()));
  const int rows = static_cast<int>((markers.size() + columns - 1) / columns);
  // A little more than the rows take, so that the last entry of a column stays in it.
  qreal left = 0, top = 0, right = 0, bottom = 0;
  legend->getContentsMargins(&left, &top, &right, &bottom);
  qreal height = rows * entry.height() + entry.height() / 2 + top + bottom;
  legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
  height += top + bottom;
  pie.chart->setMargins(QMargins(4, 4, 4, static_cast<int>(std::ceil(height)) + 4));
  const qreal x = area.left() + std::max<qreal>(4, (area.width() - columns * entry.width()) / 2);
  legend->setGeometry(QRectF(x, area.bottom() - height - 4, area.right() - x - 4, height));
  legend->layout()->setGeometry(QRectF(QPointF(0, 0), legend->size()));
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
