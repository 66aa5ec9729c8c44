#pragma once
// The interface status window's widgets. All behaviour lives in TFormVantorDriver; this
// only lays out widgets named after its controls and binds them.
//
// Window thread only.
#include <QWidget>

#include "packet/form_vantor_driver.h"

namespace corv {

class FormBinder;

class FormVantorDriverView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormVantorDriverView(TFormVantorDriver& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 private:
  FormBinder* binder_;
};

}  // namespace corv
