#pragma once
// The information window's widgets: the list of the station's data and the autostart
// and OK buttons, bound to TFormInfo. Shown modally over the main window.
//
// Window thread only.
#include <QWidget>

#include "responder/form_info.h"

class QPushButton;

namespace corv {

class FormBinder;

class FormInfoView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormInfoView(TFormInfo& form, QWidget* parent = nullptr);
  ~FormInfoView() override;
  FormBinder& Binder() { return *binder_; }

 private:
  void RefreshPicture();

  TFormInfo& form_;
  FormBinder* binder_;
  QPushButton* autoStart_;
};

}  // namespace corv
