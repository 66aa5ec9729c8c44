#pragma once
// A fake of the graph windows' ports: it answers the receiver's source and interval and
// the graphics switch the test sets, and counts how often the configuration page was
// asked for.
#include <string>
#include <utility>

#include "results/graph_ports.h"

namespace corv::testing {

class FakeGraphPorts final : public TGraphReceiverPort, public TGraphConfPort {
 public:
  FakeGraphPorts(std::string source, int interval) : Source(std::move(source)), Interval(interval) {}

  TGraphPorts Ports(TGraphPainter* painter) { return {this, this, painter}; }

  std::string Source;
  int Interval = 0;
  bool Disabled = false;
  int ConfigShown = 0;

  std::string SourceText() const override { return Source; }
  int ReceiverInterval() const override { return Interval; }
  bool AllGraphicsDisabled() const override { return Disabled; }
  void ShowGraphicsConfig() override { ++ConfigShown; }
};

}  // namespace corv::testing
