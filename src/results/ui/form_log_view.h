#pragma once
// The program log window's widgets. All behaviour lives in TFormLog; this only lays
// out widgets named after its controls and binds them.
//
// Window thread only.
#include <QWidget>

#include "results/form_log.h"

namespace corv {

class FormBinder;

class FormLogView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormLogView(TFormLog& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 private:
  FormBinder* binder_;
};

}  // namespace corv
