#pragma once
// The frame-number log window's widgets (behaviour in TFormFrameNumLog).
//
// Window thread only.
#include <QWidget>

#include "packet/form_frame_num_log.h"

namespace corv {

class FormBinder;

class FormFrameNumLogView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormFrameNumLogView(TFormFrameNumLog& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }

 private:
  FormBinder* binder_;
};

}  // namespace corv
