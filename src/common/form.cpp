/*
 * Implements the window model, whose setters store a value only when it differs and then pass the
 * change to every subscribed listener, with a null control for the window's own state. Register
 * and Unregister, reachable only from Control as a friend, keep the control registry in
 * registration order. Notify is the one path by which changes reach the view. Metrics fall back to
 * a shared fixed-width estimate, so Metrics() always has an object to return.
 */
#include "common/form.h"

#include <algorithm>
#include <utility>

#include "common/help.h"
#include "common/text.h"

namespace corv {

// Counts UTF-8 characters, not bytes, so "äb" measures 2 × 7 = 14 pixels.
int FixedViewMetrics::TextWidth(const std::string& text) const {
  return static_cast<int>(Utf8Length(text)) * 7;
}

namespace {
// One instance built on first use and shared by every form that has no metrics of its own.
const FixedViewMetrics& DefaultMetrics() {
  static const FixedViewMetrics metrics;
  return metrics;
}
}  // namespace

Form::Form(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)), metrics_(&DefaultMetrics()) {}

Form::~Form() = default;

void Form::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(nullptr, ControlChange::Caption, -1);
}

void Form::Show() {
  if (visible_) return;
  // The flag is set before notifying and before OnShow, so listeners and the override already see
  // the window as shown.
  visible_ = true;
  Notify(nullptr, ControlChange::State, -1);
  OnShow();
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  Notify(nullptr, ControlChange::State, -1);
  OnHide();
}

// Show returns early for a shown window, so that one gets only the Front notification; a hidden
// one gets State, then Front.
void Form::BringToFront() {
  Show();
  Notify(nullptr, ControlChange::Front, -1);
}

void Form::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Notify(nullptr, ControlChange::Shape, -1);
}

void Form::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Notify(nullptr, ControlChange::Shape, -1);
}

Control* Form::Find(const std::string& name) const {
  for (Control* c : controls_) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

// Ids start at 1 and only grow, so an id freed by Unsubscribe is never handed out again and a
// stale id removes nothing.
int Form::Subscribe(Listener listener) {
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Form::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Form::ShowHelp() const {
  OpenHelp(helpAnchor_);
}

void Form::SetMetrics(const ViewMetrics* metrics) {
  metrics_ = metrics ? metrics : &DefaultMetrics();
}

void Form::Register(Control* control) {
  controls_.push_back(control);
}

void Form::Unregister(Control* control) {
  std::erase(controls_, control);
}

void Form::Notify(Control* control, ControlChange change, int row) {
  // A listener may unsubscribe while being called: iterate over a copy of the ids.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  // Each id is looked up again before its call: a listener removed by an earlier one in the same
  // round is skipped, and one added during the round is first called on the next change.
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& e) { return e.first == id; });
    if (it != listeners_.end()) it->second(control, change, row);
  }
}

}  // namespace corv
