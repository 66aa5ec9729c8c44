#pragma once
// Binds a window model (Form) to Qt widgets by name: every control finds the widget
// whose objectName is the control's name, the widget shows the control's state, and
// what the user does reaches the control (and so the model's handler). One binder
// serves every window of the program; views only lay out widgets. Besides the obvious
// pairs, a gauge shows as a progress bar (range, value, colour), a spin edit's step
// follows the model's increment, and a label bound to a group box is its title.
//
// Window thread only. The binder must not outlive the form or the window.
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "common/form.h"

class QWidget;

namespace corv {

class FormBinder final : public QObject {
  Q_OBJECT
 public:
  // Binds form to window and to the widgets below it; the window shows the form's
  // caption, shown state and width.
  FormBinder(Form& form, QWidget* window);
  ~FormBinder() override;

  // Names of controls for which no widget of a fitting type was found.
  const QStringList& Unbound() const { return unbound_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding;
  void BindControl(Control& control);
  void Refresh(Control* control, ControlChange change, int row);
  void RefreshWindow(ControlChange change);

  Form& form_;
  QWidget* window_;
  int subscription_ = 0;
  bool updating_ = false;  // set while the model writes into widgets
  std::vector<std::unique_ptr<Binding>> bindings_;
  QStringList unbound_;
  std::unique_ptr<ViewMetrics> metrics_;
};

}  // namespace corv
