#pragma once
// The test-type editor's widgets. All behaviour lives in TFormTestTypeEdit; this lays
// out widgets named after its controls, binds them, paints the cells in the colours the
// model gives, shows the header hints, and runs the window modally.
//
// Window thread only.
#include <QWidget>

#include "sequences/form_test_type_edit.h"

class QTableView;

namespace corv {

class FormBinder;

class FormTestTypeEditView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormTestTypeEditView(TFormTestTypeEdit& form, QWidget* parent = nullptr);
  ~FormTestTypeEditView() override;
  FormBinder& Binder() { return *binder_; }
  QTableView& Table() { return *table_; }

  // Shows the window application-modal and returns when the model has closed it.
  // Installed as the model's RunModal while the view lives.
  void RunModal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFormTestTypeEdit& form_;
  QTableView* table_;
  FormBinder* binder_;
};

}  // namespace corv
