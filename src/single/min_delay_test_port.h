#pragma once
// What the sender needs of the minimal-delay test: open it, and whether it is still
// open afterwards. The test window implements it.
//
// Window thread only.

namespace corv {

class TMinDelayTestPort {
 public:
  virtual ~TMinDelayTestPort() = default;
  // Opens the test modally; returns when it was closed, or at once when no view can
  // hold it modally (it is then still shown, and tells the sender when it closes).
  virtual void ShowMinDelayTest() = 0;
  virtual bool MinDelayTestShown() const = 0;
};

}  // namespace corv
