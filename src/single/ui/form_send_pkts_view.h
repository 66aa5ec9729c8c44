#pragma once
// The sender window's widgets. All behaviour lives in TFormSENDPkts; this lays out
// widgets named after its controls and binds them. Besides the binder it leaves the
// destination fields through the model's exit handler and passes a click on the status
// bar to the gap check.
//
// Window thread only.
#include <QWidget>

#include "single/form_send_pkts.h"

namespace corv {

class FormBinder;

class FormSendPktsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormSendPktsView(TFormSENDPkts& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFormSENDPkts& form_;
  FormBinder* binder_ = nullptr;
  QWidget* statusBar_ = nullptr;
};

}  // namespace corv
