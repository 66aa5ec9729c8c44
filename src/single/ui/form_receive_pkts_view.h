#pragma once
// The receiver window's widgets. All behaviour lives in TFormReceivePkts; this lays out
// widgets named after its controls (the two gauges as progress bars) and binds them.
//
// Window thread only.
#include <QWidget>

#include "single/form_receive_pkts.h"

class QCloseEvent;

namespace corv {

class FormBinder;

class FormReceivePktsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormReceivePktsView(TFormReceivePkts& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 protected:
  // Closing the window is more than hiding it: the receiver stops.
  void closeEvent(QCloseEvent* event) override;

 private:
  TFormReceivePkts& form_;
  FormBinder* binder_;
};

}  // namespace corv
