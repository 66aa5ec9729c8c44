#pragma once
// The minimal-delay test's widgets. All behaviour lives in TFormDetermineDelay; this
// lays out widgets named after its controls, binds them, and runs the window modally.
// Closing the window hides the model, which stops a running series.
//
// Window thread only.
#include <QWidget>

#include "single/form_determine_delay.h"

namespace corv {

class FormBinder;

class FormDetermineDelayView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormDetermineDelayView(TFormDetermineDelay& form, QWidget* parent = nullptr);
  ~FormDetermineDelayView() override;
  FormBinder& Binder() { return *binder_; }

  // Shows the window application-modal and returns when the model has closed it.
  // Installed as the model's RunModal while the view lives.
  void RunModal();

 private:
  TFormDetermineDelay& form_;
  FormBinder* binder_;
};

}  // namespace corv
