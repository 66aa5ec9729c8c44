#pragma once
// The model of a window: its caption, whether it is shown, its controls by name and
// the change notifications its view listens to. Each window class derives from Form
// and declares its controls as members, in the order they are registered.
//
// Window thread only.
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"

namespace corv {

// Measures text as the view will draw it; the model asks when it sizes columns to
// their contents. Tests use the fixed-width estimate.
class ViewMetrics {
 public:
  virtual ~ViewMetrics() = default;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual int ScreenWidth() const = 0;
};

// 7 pixels per character on a 1920-pixel screen: what the views show at font size 8.
class FixedViewMetrics final : public ViewMetrics {
 public:
  int TextWidth(const std::string& text) const override;
  int ScreenWidth() const override { return 1920; }
};

class Form {
 public:
  explicit Form(std::string name, std::string caption = {});
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  bool Visible() const { return visible_; }
  // Show and Hide run the window's OnShow/OnHide logic when the state changes.
  void Show();
  void Hide();
  // Brings a shown window to the front (the view raises it); shows a hidden one.
  void BringToFront();

  int Width() const { return width_; }
  void SetWidth(int width);
  int Height() const { return height_; }
  void SetHeight(int height);

  // The controls in registration order; Find gives nullptr for an unknown name.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* Find(const std::string& name) const;

  // Listeners are called after each change: control is nullptr for the window's own
  // state (caption, shown, size, brought to front).
  using Listener = std::function<void(Control* control, ControlChange change, int row)>;
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

  // The window's place in the help file ("#Sender"); empty for the start of the file.
  const std::string& HelpAnchor() const { return helpAnchor_; }
  void SetHelpAnchor(std::string anchor) { helpAnchor_ = std::move(anchor); }
  // The help key (F1): opens the help file at the window's anchor.
  void ShowHelp() const;

  const ViewMetrics& Metrics() const { return *metrics_; }
  void SetMetrics(const ViewMetrics* metrics);  // nullptr: the fixed estimate

 protected:
  virtual void OnShow() {}
  virtual void OnHide() {}

 private:
  friend class Control;
  void Register(Control* control);
  void Unregister(Control* control);
  void Notify(Control* control, ControlChange change, int row);

  std::string name_;
  std::string caption_;
  bool visible_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<Control*> controls_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  std::string helpAnchor_;
  const ViewMetrics* metrics_;
};

}  // namespace corv
