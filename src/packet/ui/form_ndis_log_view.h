#pragma once
// The interface error log window's widgets (behaviour in TFormNDISLog).
//
// Window thread only.
#include <QWidget>

#include "packet/form_ndis_log.h"

namespace corv {

class FormBinder;

class FormNDISLogView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormNDISLogView(TFormNDISLog& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 private:
  FormBinder* binder_;
};

}  // namespace corv
