#pragma once
// The sender window's widgets. All behaviour lives in TFormSENDPkts; this lays out
// widgets named after its controls and binds them. Besides the binder it shows the load
// gauge as a progress bar in the model's colour, keeps the spin boxes' steps as the
// model gives them, leaves the destination fields through the model's exit handler and
// passes a click on the status bar to the gap check.
//
// Window thread only.
#include <QWidget>

#include "single/form_send_pkts.h"

class QProgressBar;
class QSpinBox;

namespace corv {

class FormBinder;

class FormSendPktsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormSendPktsView(TFormSENDPkts& form, QWidget* parent = nullptr);
  ~FormSendPktsView() override;
  FormBinder& Binder() { return *binder_; }
  QProgressBar* Gauge() const { return gauge_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshGauge();
  void RefreshSteps();

  TFormSENDPkts& form_;
  FormBinder* binder_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QSpinBox* packetLength_ = nullptr;
  QSpinBox* sendDelay_ = nullptr;
  QWidget* statusBar_ = nullptr;
  int subscription_ = 0;
};

}  // namespace corv
