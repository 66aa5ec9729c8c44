#pragma once
// The sequence runner's widgets. All behaviour lives in TFormProfileMode; this lays out
// widgets named after its controls (the sequence name with its buttons, the switches,
// the results, scanner, settings and log buttons, and the two status bars with their
// progress bars), binds them, and asks the model before the window closes, since
// closing it stops a running sequence.
//
// Window thread only.
#include <QWidget>

#include "sequences/form_profile_mode.h"

class QCloseEvent;

namespace corv {

class FormBinder;

class FormProfileModeView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormProfileModeView(TFormProfileMode& form, QWidget* parent = nullptr);
  ~FormProfileModeView() override;
  FormBinder& Binder() { return *binder_; }
  TFormProfileMode& Model() { return form_; }

 protected:
  // The user may keep the window, and the sequence running, when asked.
  void closeEvent(QCloseEvent* event) override;

 private:
  TFormProfileMode& form_;
  FormBinder* binder_;
};

}  // namespace corv
