#pragma once
// What the graph windows need of other parts of the program, one small port each: the
// receiver (the measured station and its interval, named in the captions) and the
// configuration window ("Disable all Graphics", its page of graphics). The painter that
// draws the pictures is given beside them. A port not given is answered by
// TNoGraphPorts: no station, interval 0, graphics never disabled, no page to show.
//
// Window thread only.
#include <string>

#include "results/graph_painter.h"

namespace corv {

class TGraphReceiverPort {
 public:
  virtual ~TGraphReceiverPort() = default;
  // The receiver's source text (the measured station).
  virtual std::string SourceText() const = 0;
  // The receiver's interval, s.
  virtual int ReceiverInterval() const = 0;
};

class TGraphConfPort {
 public:
  virtual ~TGraphConfPort() = default;
  // "Disable all Graphics" of the configuration window.
  virtual bool AllGraphicsDisabled() const = 0;
  // Shows the configuration window on its page of graphics for time dependent course.
  virtual void ShowGraphicsConfig() = 0;
};

struct TGraphPorts {
  TGraphReceiverPort* Receiver = nullptr;
  TGraphConfPort* Conf = nullptr;
  // Draws the charts into image files; without it saving fails with an error text.
  TGraphPainter* Painter = nullptr;
};

class TNoGraphPorts final : public TGraphReceiverPort, public TGraphConfPort {
 public:
  std::string SourceText() const override { return {}; }
  int ReceiverInterval() const override { return 0; }
  bool AllGraphicsDisabled() const override { return false; }
  void ShowGraphicsConfig() override {}
};

}  // namespace corv
