#pragma once
// The sequence editor's widgets. All behaviour lives in TFormProfileEditor; this lays out
// widgets named after its controls in the group boxes of the window, binds them, paints
// the cells in the colours the model gives, shows the header hints, hands clicks on cells
// and titles to the model, opens the grid's pop-up menu, and runs the window modally.
//
// Window thread only.
#include <QWidget>

#include "sequences/form_profile_editor.h"

class QMenu;
class QTableView;

namespace corv {

class FormBinder;

class FormProfileEditorView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormProfileEditorView(TFormProfileEditor& form, QWidget* parent = nullptr);
  ~FormProfileEditorView() override;
  FormBinder& Binder() { return *binder_; }
  QTableView& Table() { return *table_; }
  QMenu& PopupMenuGrid() { return *popup_; }

  // Shows the window application-modal and returns when the model has closed it.
  // Installed as the model's RunModal while the view lives.
  void RunModal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitHeaderHeight();

  TFormProfileEditor& form_;
  QTableView* table_;
  QMenu* popup_;
  FormBinder* binder_;
  int subscription_ = 0;
};

}  // namespace corv
