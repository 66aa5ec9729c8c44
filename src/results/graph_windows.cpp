/*
 * Builds the graph windows on the chart models. TGraphWindow holds one TTimeGraph, the page
 * buttons and the Autom.Update box, and each derived window turns one kind of measurement into
 * coloured points and a caption. An add first asks the configuration port whether graphics are
 * enabled, then appends points bounded by Capacity(). FinishAdd then sets the caption, jumps to
 * the last page when Autom.Update is checked, and refreshes the page caption and first title.
 * Pictures go through the painter port. TGraphWindows owns the five time-graph windows and the
 * distribution window and gives the ports to each.
 */
#include "results/graph_windows.h"

#include <algorithm>

namespace corv {

namespace {

constexpr Rgb kGreen = 0x008000;
constexpr Rgb kYellow = 0xFFFF00;
constexpr Rgb kPurple = 0x800080;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBlue = 0x0000FF;

// Neither pie is made narrower than this by the splitter or a resize.
constexpr int kMinPieWidth = 50;

// Fills error and returns false, so a save can end with return NoPainter(error).
bool NoPainter(std::string& error) {
  error = "No chart painter available to write the picture.";
  return false;
}

}  // namespace

TGraphWindow::TGraphWindow(const Clock& clock, std::string name, std::string section, std::string helpAnchor,
                           TTimeGraph chart)
    : Form(std::move(name)),
      GroupBoxSelectPage(*this, "GroupBoxSelectPage", "Select Page:"),
      BtnFirstPage(*this, "BtnFirstPage", "First"),
      BtnPrevPage(*this, "BtnPrevPage", "<"),
      BtnNextPage(*this, "BtnNextPage", ">"),
      BtnLastPage(*this, "BtnLastPage", "Last"),
      BtnConfig(*this, "BtnConfig"),
      CheckBoxAutoUpdate(*this, "CheckBoxAutoUpdate", "Autom.Update", false),
      clock_(clock),
      chart_(std::move(chart)) {
  BtnFirstPage.SetHint("Switch to first page.");
  BtnPrevPage.SetHint("Switch to previous page.");
  BtnNextPage.SetHint("Switch to next page.");
  BtnLastPage.SetHint("Switch to last page.");
  BtnConfig.SetHint("Config");
  CheckBoxAutoUpdate.SetHint("Stay always on last page if test is running.");
  // The box is bound to the key "AutoUpdate" in the section each window passes in, so each graph
  // window keeps its own value.
  CheckBoxAutoUpdate.SetStorage(std::move(section), "AutoUpdate");
  BtnFirstPage.OnClick = [this] { BtnFirstPageClick(); };
  BtnPrevPage.OnClick = [this] { BtnPrevPageClick(); };
  BtnNextPage.OnClick = [this] { BtnNextPageClick(); };
  BtnLastPage.OnClick = [this] { BtnLastPageClick(); };
  BtnConfig.OnClick = [this] { BtnConfigClick(); };
  SetHelpAnchor(std::move(helpAnchor));
}

int TGraphWindow::Capacity() const {
  // Without a capacity text source, the empty text gives the default capacity of 1000.
  return GraphCapacityFromText(capacityText_ ? capacityText_() : std::string());
}

void TGraphWindow::SetPointsPerPage(int perPage) {
  chart_.SetPointsPerPage(perPage);
  // The chart has already clamped the page, so only the caption and the first title need
  // refreshing.
  UpdatePageInfo();
}

void TGraphWindow::ResetGraph() {
  // Removes the points and returns to page 1. The derived windows' ResetGraph also sets their
  // captions.
  chart_.Clear();
}

void TGraphWindow::UpdatePageInfo() {
  GroupBoxSelectPage.SetCaption(chart_.PageCaption());
  // PageTitle reads the page the chart holds now, so every page move must be followed by this call
  // to keep the title in step.
  chart_.SetFirstTitle(chart_.PageTitle());
}

void TGraphWindow::BtnFirstPageClick() {
  chart_.SetPage(1);
  UpdatePageInfo();
}

void TGraphWindow::BtnPrevPageClick() {
  // SetPage clamps the page, so "<" on page 1 and ">" on the last page leave it unchanged but
  // still refresh the captions.
  chart_.SetPage(chart_.Page() - 1);
  UpdatePageInfo();
}

void TGraphWindow::BtnNextPageClick() {
  chart_.SetPage(chart_.Page() + 1);
  UpdatePageInfo();
}

void TGraphWindow::BtnLastPageClick() {
  chart_.SetPage(chart_.Pages());
  UpdatePageInfo();
}

void TGraphWindow::BtnConfigClick() {
  conf_->ShowGraphicsConfig();
}

bool TGraphWindow::SaveGraphPageAsGif(const std::string& fileName, std::string& error) {
  if (painter_ == nullptr) return NoPainter(error);
  const bool wasVisible = Visible();
  // The painter takes the picture from the shown window. A hidden window is shown only for the
  // picture and hidden again afterwards, so its visibility is restored.
  Show();
  const bool saved = painter_->SaveCanvasAsGif(*this, chart_.ChartName(), fileName, error);
  if (!wasVisible) Hide();
  return saved;
}

bool TGraphWindow::SaveGraphPageAsBitmap(const std::string& fileName, std::string& error) {
  return SaveChartAsBitmap(fileName, error);
}

bool TGraphWindow::SaveChartAsBitmap(const std::string& fileName, std::string& error) {
  if (painter_ == nullptr) return NoPainter(error);
  // A bitmap is taken without showing the window first.
  return painter_->SaveChartAsBitmap(*this, chart_.ChartName(), fileName, error);
}

bool TGraphWindow::SaveOverviewPicture(const std::string& fileName, bool gif, std::string& error) {
  const int perPage = chart_.PointsPerPage();
  const int page = chart_.Page();
  // Puts every point on one page for the picture. For example, 250 points at 50 per page on page 3
  // become 250 per page on page 1. An empty chart uses 1 per page.
  chart_.SetPointsPerPage(std::max<int>(1, static_cast<int>(chart_.PointCount())));
  chart_.SetPage(1);
  UpdatePageInfo();
  // The result is kept rather than returned here, so the paging is restored even when saving
  // fails.
  const bool saved = gif ? SaveGraphPageAsGif(fileName, error) : SaveGraphPageAsBitmap(fileName, error);
  // Points per page are restored before the page, so SetPage clamps against the restored page
  // count and page 3 comes back.
  chart_.SetPointsPerPage(perPage);
  chart_.SetPage(page);
  UpdatePageInfo();
  return saved;
}

void TGraphWindow::SetPorts(const TGraphPorts& ports) {
  // A missing receiver or configuration port falls back to none_: empty source, interval 0,
  // graphics enabled, and a config button that does nothing. The painter may stay null, and then
  // every save fails through NoPainter.
  receiver_ = ports.Receiver != nullptr ? ports.Receiver : &none_;
  conf_ = ports.Conf != nullptr ? ports.Conf : &none_;
  painter_ = ports.Painter;
}

bool TGraphWindow::GraphicsEnabled() const {
  return !conf_->AllGraphicsDisabled();
}

std::string TGraphWindow::NowLabel() const {
  return clock_.Now().TimeText();
}

double TGraphWindow::NowX() const {
  return GraphDateTimeX(clock_.Now());
}

std::string TGraphWindow::Source() const {
  return receiver_->SourceText();
}

int TGraphWindow::Interval() const {
  return receiver_->ReceiverInterval();
}

void TGraphWindow::FinishAdd(std::string caption) {
  SetCaption(std::move(caption));
  // Without Autom.Update the page stays where it is, even when new points land on later pages.
  if (CheckBoxAutoUpdate.Checked()) chart_.SetPage(chart_.Pages());
  UpdatePageInfo();
}

// Received percentage ---------------------------------------------------------------

TFormGraphReceivedPercentage::TFormGraphReceivedPercentage(const Clock& clock)
    : TGraphWindow(clock, "FormGraphReceivedPercentage", "GraphReceivedPercentage", "#IntervalGraphic",
                   TTimeGraph("ChartReceivedFramesPercentage", TGraphStyle::Line, 1, "Intervals",
                              "Percentage of received frame numbers")) {
  // The line shows what was lost: 100 minus the received percentage of each interval.
  chart_.SetAxisTitles("time of day", "lost frames in %");
  // Sets the initial caption. SetPorts resets the graph again once the interval can be read.
  ResetGraph();
}

void TFormGraphReceivedPercentage::ResetGraph() {
  TGraphWindow::ResetGraph();
  SetCaption("% Loss (Interval: " + std::to_string(Interval()) + " sec)");
}

void TFormGraphReceivedPercentage::AddReceivedPercentage(double percentage) {
  if (!GraphicsEnabled()) return;
  // Each point plots the loss. For example, 97.5 % received gives a red point at y 2.5, with x the
  // current time in serial days.
  chart_.Series(0).Add({NowX(), 100.0 - percentage, NowLabel(), kRed}, Capacity());
  FinishAdd("% Loss from " + Source() + " (Interval: " + std::to_string(Interval()) + " sec)");
}

// Received sequence -----------------------------------------------------------------

TFormGraphReceivedSequence::TFormGraphReceivedSequence(const Clock& clock)
    : TGraphWindow(clock, "FormGraphReceivedSequence", "GraphReceivedSequence", "#RedGreenGraphic",
                   TTimeGraph("Chart1", TGraphStyle::Points, 1, "Packets", "Received Sequence")) {
  // Its reset leaves the caption alone, so it starts with the chart's title.
  SetCaption("Received Sequence");
  chart_.SetAxisTitles("frame number", "");
  ResetGraph();
}

void TFormGraphReceivedSequence::ResetGraph() {
  TGraphWindow::ResetGraph();
  // x counts points from 1 after each reset.
  pointCounter_ = 1;
}

void TFormGraphReceivedSequence::AddPoint(double y, Rgb color, int capacity, const std::string& label) {
  chart_.Series(0).Add({static_cast<double>(pointCounter_), y, label, color}, capacity);
  // The counter wraps as a 32-bit integer would after a very long test.
  pointCounter_ = static_cast<int32_t>(static_cast<uint32_t>(pointCounter_) + 1u);
}

void TFormGraphReceivedSequence::AddSequenceGap(uint16_t gap) {
  if (!GraphicsEnabled()) return;
  const int capacity = Capacity();
  const std::string label = NowLabel();
  // A gap of 3 adds three red points at y 1 and then one green point at y 2. A gap of 150 adds one
  // yellow point at 0.5 and then the green one. A gap of 0 adds only the green point. Every point
  // is subject to the same capacity, so a long run of red points can push out older points.
  if (gap >= 100) {
    // One mark for a long gap instead of a point per missing frame.
    AddPoint(0.5, kYellow, capacity, label);
  } else {
    for (uint16_t i = 0; i < gap; ++i) AddPoint(1.0, kRed, capacity, label);
  }
  AddPoint(2.0, kGreen, capacity, label);
  FinishAdd("Sequence of received packets from " + Source());
}

// Packet delays ---------------------------------------------------------------------

namespace {
constexpr const char* kPacketDelaysTitle = "Delay Time for received echo packets in milliseconds";
}

TFormGraphPacketDelays::TFormGraphPacketDelays(const Clock& clock)
    : TGraphWindow(clock, "FormGraphPacketDelays", "GraphPacketDelays", "#IntervalGraphicDelay",
                   TTimeGraph("ChartEchoDelays", TGraphStyle::Bars, 1, "Packets", kPacketDelaysTitle)) {
  chart_.SetAxisTitles("echoed frame", "delay in ms");
  chart_.SetColorTitles(
      {{kGreen, "< 10 ms"}, {kYellow, "10 - 100 ms"}, {kPurple, "100 - 500 ms"}, {kRed, ">= 500 ms"}});
  ResetGraph();
}

void TFormGraphPacketDelays::ResetGraph() {
  TGraphWindow::ResetGraph();
  SetCaption(kPacketDelaysTitle);
}

Rgb TFormGraphPacketDelays::DelayColor(double delay) {
  // 9.99 ms is green, 10 is yellow, 499.9 is purple and 500 is red, matching the colour titles set
  // in the constructor.
  if (delay < 10) return kGreen;
  if (delay < 100) return kYellow;
  if (delay < 500) return kPurple;
  return kRed;
}

void TFormGraphPacketDelays::AddPacketDelay(double delay) {
  if (!GraphicsEnabled()) return;
  chart_.Series(0).Add({NowX(), delay, NowLabel(), DelayColor(delay)}, Capacity());
  FinishAdd("Packet delays of received frames from " + Source() + " in msec");
}

// Jitter and delay per interval -----------------------------------------------------

namespace {

// Average then maximum, each series bounded on its own.
void AddAverageAndMaximum(TTimeGraph& chart, double x, const std::string& label, uint32_t average, uint32_t maximum,
                          int capacity) {
  // Both points get the same x and label, so the stacked bars line up. Series added only here grow
  // and drop together, so their counts stay equal.
  chart.Series(0).Add({x, static_cast<double>(average), label, kBlue}, capacity);
  chart.Series(1).Add({x, static_cast<double>(maximum), label, kRed}, capacity);
}

}  // namespace

TFormGraphJitterPerInterval::TFormGraphJitterPerInterval(const Clock& clock)
    : TGraphWindow(clock, "FormGraphJitterPerInterval", "GraphJitterPerInterval", "#IntervalGraphicJitter",
                   TTimeGraph("ChartJitterPerInterval", TGraphStyle::StackedBars, 2, "Intervals",
                              "Average and maximum Jitter in msec")) {
  chart_.SetAxisTitles("interval", "jitter in ms");
  chart_.Series(0).SetTitle("average");
  chart_.Series(1).SetTitle("maximum");
  ResetGraph();
}

void TFormGraphJitterPerInterval::ResetGraph() {
  TGraphWindow::ResetGraph();
  SetCaption("Average and max. Jitter");
}

void TFormGraphJitterPerInterval::AddIntervalJitter(uint32_t average, uint32_t maximum) {
  if (!GraphicsEnabled()) return;
  AddAverageAndMaximum(chart_, NowX(), NowLabel(), average, maximum, Capacity());
  FinishAdd("Average and max. Jitter from " + Source());
}

namespace {
constexpr const char* kDelayPerIntervalTitle = "Average and max. Delay per Interval";
}

TFormGraphDelayPerInterval::TFormGraphDelayPerInterval(const Clock& clock)
    : TGraphWindow(
          clock, "FormGraphDelayPerInterval", "GraphDelayPerInterval", "#IntervalGraphicDelay",
          TTimeGraph("ChartDelayPerInterval", TGraphStyle::StackedBars, 2, "Intervals", kDelayPerIntervalTitle)) {
  chart_.SetAxisTitles("interval", "delay in ms");
  chart_.Series(0).SetTitle("average");
  chart_.Series(1).SetTitle("maximum");
  ResetGraph();
}

void TFormGraphDelayPerInterval::ResetGraph() {
  TGraphWindow::ResetGraph();
  SetCaption(kDelayPerIntervalTitle);
}

void TFormGraphDelayPerInterval::AddIntervalDelay(uint32_t average, uint32_t maximum) {
  if (!GraphicsEnabled()) return;
  AddAverageAndMaximum(chart_, NowX(), NowLabel(), average, maximum, Capacity());
  FinishAdd(std::string(kDelayPerIntervalTitle) + " from " + Source());
}

// Distributions ---------------------------------------------------------------------

TFormGraphDelayAndJitterDistribution::TFormGraphDelayAndJitterDistribution()
    : Form("FormGraphDelayAndJitterDistribution", "Distribution of Packet Delays and Packet Jitter"),
      ChartDelayDistribution("ChartDelayDistribution", "Distribution of average Packet Delays", "PieSeriesDelays",
                             "Distribution of Delays", true),
      ChartJitterDistribution("ChartJitterDistribution", "Distribution of  average Packet Jitter", "PieSeriesJitter",
                              "Distribution of Jitter", false) {
  SetWidth(640);
  SetHeight(350);
  // Splits the initial 640 pixels evenly, leaving the delay pie 320 wide.
  FormResize();
}

void TFormGraphDelayAndJitterDistribution::ShowDelayDistribution(const TGraphClassCounts& counts,
                                                                 const TGraphClasses& classes) {
  ChartDelayDistribution.ShowDistribution(counts, classes);
}

void TFormGraphDelayAndJitterDistribution::ShowJitterDistribution(const TGraphClassCounts& counts,
                                                                  const TGraphClasses& classes) {
  ChartJitterDistribution.ShowDistribution(counts, classes);
}

void TFormGraphDelayAndJitterDistribution::FormResize() {
  SplitterMoved(Width() / 2);
}

void TFormGraphDelayAndJitterDistribution::SplitterMoved(int delayChartWidth) {
  // Both sides keep their minimum while the window is wide enough for both.
  const int upper = std::max(Width() - kMinPieWidth, kMinPieWidth);
  delayWidth_ = std::clamp(delayChartWidth, std::min(kMinPieWidth, upper), upper);
  // Both views are told to lay out again, because the jitter pie takes the rest of the width.
  ChartDelayDistribution.Changed();
  ChartJitterDistribution.Changed();
}

bool TFormGraphDelayAndJitterDistribution::SaveChartAsBitmap(const TPieChart& chart, const std::string& fileName,
                                                             std::string& error) {
  if (painter_ == nullptr) return NoPainter(error);
  // The caller chooses which pie to save. The window is not shown for a bitmap.
  return painter_->SaveChartAsBitmap(*this, chart.ChartName(), fileName, error);
}

// All windows -----------------------------------------------------------------------

TGraphWindows::TGraphWindows(const Clock& clock)
    : ReceivedSequence(clock),
      PacketDelays(clock),
      ReceivedPercentage(clock),
      JitterPerInterval(clock),
      DelayPerInterval(clock) {}

void TGraphWindows::SetPorts(const TGraphPorts& ports) {
  // Each of the five time-graph windows gets the same ports.
  for (TGraphWindow* window : TimeGraphs()) {
    window->SetPorts(ports);
    // The reset captions name the receiver's interval, which the windows only now can read.
    if (window->Chart().PointCount() == 0) window->ResetGraph();
  }
  // The distribution window needs only the painter, but it is given all the ports.
  DelayAndJitterDistribution.SetPorts(ports);
}

std::array<TGraphWindow*, 5> TGraphWindows::TimeGraphs() {
  // ReceivedSequence comes first, then PacketDelays, ReceivedPercentage, JitterPerInterval and
  // DelayPerInterval. SetPorts goes through the windows in this order.
  return {&ReceivedSequence, &PacketDelays, &ReceivedPercentage, &JitterPerInterval, &DelayPerInterval};
}

}  // namespace corv
