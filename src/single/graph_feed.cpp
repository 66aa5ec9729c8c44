/*
 * Routes the receiver's graph calls to the program's graph windows and wires those windows to the
 * configuration and receiver windows. TimeGraph maps each graph kind to one of the time-graph
 * windows and returns null for the delay-and-jitter pie, so Window, ResetGraph and CloseGraphs
 * handle the pie separately. Distribution counts, class borders and colours are copied into the
 * graph windows' own arrays before each pie is drawn.
 */
#include "single/graph_feed.h"

#include "config/distribution_classes.h"
#include "config/form_conf.h"
#include "single/form_receive_pkts.h"

namespace corv {

namespace {

// Copies classes 1 up to the smaller of kGraphClassCount and ClassCount. Index 0, and any class
// beyond ClassCount, stays zero from the value initialisation.
TGraphClassCounts GraphCounts(const TClassCounts& counts) {
  TGraphClassCounts result{};
  for (int i = 1; i <= kGraphClassCount && i <= ClassCount; ++i) result[i] = counts[i];
  return result;
}

// Fills classes 1 to kGraphClassCount from the given border and colour functions, converting each
// colour to RGB. Index 0 is left as default-constructed.
TGraphClasses Classes(uint16_t (*border)(int), TColor (*color)(int)) {
  TGraphClasses classes;
  for (int i = 1; i <= kGraphClassCount; ++i) {
    classes.Borders[i] = border(i);
    classes.Colors[i] = ToRgb(color(i));
  }
  return classes;
}

// Null means the graph has no time-graph window, which is the case only for the delay-and-jitter
// distribution pie. The trailing return covers a value outside the enumeration.
TGraphWindow* TimeGraph(TGraphWindows& windows, TReceiverGraph graph) {
  switch (graph) {
    case TReceiverGraph::ReceivedPercentage: return &windows.ReceivedPercentage;
    case TReceiverGraph::ReceivedSequence: return &windows.ReceivedSequence;
    case TReceiverGraph::PacketDelays: return &windows.PacketDelays;
    case TReceiverGraph::JitterPerInterval: return &windows.JitterPerInterval;
    case TReceiverGraph::DelayPerInterval: return &windows.DelayPerInterval;
    case TReceiverGraph::DelayAndJitterDistribution: return nullptr;
  }
  return nullptr;
}

}  // namespace

TGraphClasses DelayGraphClasses() {
  return Classes(&GetDelayBorder, &GetDelayColor);
}

TGraphClasses JitterGraphClasses() {
  return Classes(&GetJitterBorder, &GetJitterColor);
}

// Any graph without a time-graph window falls back to the shared distribution window, so the
// result is never null.
Form& TGraphFeed::Window(TReceiverGraph graph) {
  if (TGraphWindow* window = TimeGraph(windows_, graph)) return *window;
  return windows_.DelayAndJitterDistribution;
}

void TGraphFeed::ResetGraph(TReceiverGraph graph) {
  // The pies have no reset: their slices last until the next distribution.
  if (TGraphWindow* window = TimeGraph(windows_, graph)) window->ResetGraph();
}

void TGraphFeed::OpenGraph(TReceiverGraph graph) {
  Window(graph).Show();
}

// Hides the time graphs first, then the distribution window, which is hidden by its own call.
void TGraphFeed::CloseGraphs() {
  for (TGraphWindow* window : windows_.TimeGraphs()) window->Hide();
  windows_.DelayAndJitterDistribution.Hide();
}

void TGraphFeed::AddSequenceGap(uint16_t gap) {
  windows_.ReceivedSequence.AddSequenceGap(gap);
}

void TGraphFeed::AddReceivedPercentage(double percentage) {
  windows_.ReceivedPercentage.AddReceivedPercentage(percentage);
}

void TGraphFeed::AddPacketDelay(double delay) {
  windows_.PacketDelays.AddPacketDelay(delay);
}

void TGraphFeed::AddIntervalJitter(uint32_t average, uint32_t maximum) {
  windows_.JitterPerInterval.AddIntervalJitter(average, maximum);
}

void TGraphFeed::AddIntervalDelay(uint32_t average, uint32_t maximum) {
  windows_.DelayPerInterval.AddIntervalDelay(average, maximum);
}

void TGraphFeed::ShowDelayDistribution(const TClassCounts& counts) {
  windows_.DelayAndJitterDistribution.ShowDelayDistribution(GraphCounts(counts), DelayGraphClasses());
}

void TGraphFeed::ShowJitterDistribution(const TClassCounts& counts) {
  windows_.DelayAndJitterDistribution.ShowJitterDistribution(GraphCounts(counts), JitterGraphClasses());
}

void ConnectGraphSettings(TGraphWindows& windows, TFormConf& conf) {
  // Each callback holds a reference to its spin edit and reads the current text whenever a value
  // arrives, so the configuration window must outlive these callbacks.
  const auto capacity = [](SpinEdit& spin) { return [&spin] { return spin.ValueText(); }; };
  windows.ReceivedSequence.SetCapacityText(capacity(conf.SpinEditMaxPointsGraphReceivedSequence));
  windows.PacketDelays.SetCapacityText(capacity(conf.SpinEditMaxPointsGraphPacketDelays));
  windows.ReceivedPercentage.SetCapacityText(capacity(conf.SpinEditMaxPointsGraphReceivedPercentage));
  // Jitter and delay per interval share one capacity setting, and likewise one points-per-page
  // setting below.
  windows.JitterPerInterval.SetCapacityText(capacity(conf.SpinEditMaxPointsGraphJitterAndDelayPerInterval));
  windows.DelayPerInterval.SetCapacityText(capacity(conf.SpinEditMaxPointsGraphJitterAndDelayPerInterval));
}

void ApplyGraphPointsPerPage(TGraphWindows& windows, const TFormConf& conf) {
  windows.ReceivedSequence.SetPointsPerPage(conf.SpinEditMaxPointsPerPageGraphReceivedSequence.Value());
  windows.PacketDelays.SetPointsPerPage(conf.SpinEditMaxPointsPerPageGraphPacketDelays.Value());
  windows.ReceivedPercentage.SetPointsPerPage(conf.SpinEditMaxPointsPerPageGraphReceivedPercentage.Value());
  windows.JitterPerInterval.SetPointsPerPage(conf.SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval.Value());
  windows.DelayPerInterval.SetPointsPerPage(conf.SpinEditMaxPointsPerPageGraphJitterAndDelayPerInterval.Value());
}

// Compares window names exactly and stops at the first match.
bool SetGraphPointsPerPage(TGraphWindows& windows, const std::string& graphWindow, int points) {
  for (TGraphWindow* window : windows.TimeGraphs()) {
    if (window->Name() == graphWindow) {
      window->SetPointsPerPage(points);
      return true;
    }
  }
  return false;
}

std::string TGraphReceiverSource::SourceText() const {
  return receiver_.Stats().SourceText;
}

int TGraphReceiverSource::ReceiverInterval() const {
  return receiver_.SpinEditReceiverInterval.Value();
}

bool TGraphConfWindow::AllGraphicsDisabled() const {
  return conf_.CheckBoxDisableAllGraphics.Checked();
}

void TGraphConfWindow::ShowGraphicsConfig() {
  conf_.SetActivePage(ConfPage::GraphicsTime);
  conf_.BringToFront();
}

// The found-or-not result is dropped, so an unknown window name changes nothing.
void TConfGraphs::SetPointsPerPage(const std::string& graphWindow, int points) {
  SetGraphPointsPerPage(windows_, graphWindow, points);
}

// Only the time graphs are resized; the distribution window keeps its size.
void TConfGraphs::SetAllGraphicsSizes(int width, int height) {
  for (TGraphWindow* window : windows_.TimeGraphs()) {
    window->SetWidth(width);
    window->SetHeight(height);
  }
}

}  // namespace corv
