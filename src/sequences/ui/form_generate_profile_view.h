#pragma once
// The sequence generator's widgets. All behaviour lives in TFormGenerateProfile; this
// lays out widgets named after its controls with the captions of their rows and binds
// them.
//
// Window thread only.
#include <QWidget>

#include "sequences/form_generate_profile.h"

namespace corv {

class FormBinder;

class FormGenerateProfileView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormGenerateProfileView(TFormGenerateProfile& form, QWidget* parent = nullptr);
  ~FormGenerateProfileView() override;
  FormBinder& Binder() { return *binder_; }
  TFormGenerateProfile& Model() { return form_; }

 private:
  TFormGenerateProfile& form_;
  FormBinder* binder_;
};

}  // namespace corv
