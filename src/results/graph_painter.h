#pragma once
// Draws a graph window's chart into an image file. The Qt Charts view of the graph
// windows implements it; the window models call it and tests use a fake. The chart is
// named by its component name ("ChartEchoDelays", "ChartDelayDistribution") within the
// window (form) that holds it, and drawn as it shows now: for a time graph, the points
// of its current page.
//
// Window thread only.
#include <string>

namespace corv {

class Form;

class TGraphPainter {
 public:
  virtual ~TGraphPainter() = default;

  // Writes the chart's picture as a Windows bitmap file. False with the reason in error.
  virtual bool SaveChartAsBitmap(const Form& window, const std::string& chart, const std::string& fileName,
                                 std::string& error) = 0;

  // Writes the chart's picture (w x h) as a GIF file of one picture, (w + 4) x (h + 4)
  // pixels: the picture at (2, 2) inside a 2-pixel grey (#808080) frame with rounded
  // corners of 2 pixels. The window has just been shown for this; the painter lets it
  // paint completely before taking the picture. False with the reason in error.
  virtual bool SaveCanvasAsGif(const Form& window, const std::string& chart, const std::string& fileName,
                               std::string& error) = 0;
};

}  // namespace corv
