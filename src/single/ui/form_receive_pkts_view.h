#pragma once
// The receiver window's widgets. All behaviour lives in TFormReceivePkts; this lays out
// widgets named after its controls, binds them, and shows the two gauges as progress
// bars.
//
// Window thread only.
#include <QWidget>

#include "single/form_receive_pkts.h"

class QCloseEvent;
class QProgressBar;

namespace corv {

class FormBinder;

class FormReceivePktsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormReceivePktsView(TFormReceivePkts& form, QWidget* parent = nullptr);
  ~FormReceivePktsView() override;
  FormBinder& Binder() { return *binder_; }

 protected:
  // Closing the window is more than hiding it: the receiver stops.
  void closeEvent(QCloseEvent* event) override;

 private:
  void RefreshGauge(const SpinEdit& gauge, QProgressBar* bar);

  TFormReceivePkts& form_;
  FormBinder* binder_;
  QProgressBar* gauge_;
  QProgressBar* intervalGauge_;
  int subscription_ = 0;
};

}  // namespace corv
