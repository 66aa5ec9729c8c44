#pragma once
// The client filter's widgets. All behaviour lives in TFormFilterForSelectingClients;
// this lays out widgets named after its controls, binds them, hands what is typed into
// the memo to the model and runs the window modally.
//
// Window thread only.
#include <QWidget>

#include "sequences/form_filter_for_selecting_clients.h"

namespace corv {

class FormBinder;

class FormFilterForSelectingClientsView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormFilterForSelectingClientsView(TFormFilterForSelectingClients& form, QWidget* parent = nullptr);
  ~FormFilterForSelectingClientsView() override;
  FormBinder& Binder() { return *binder_; }
  TFormFilterForSelectingClients& Model() { return form_; }

  // Shows the window application-modal and returns when the model has closed it.
  // Installed as the model's ModalRunner while the view lives.
  void RunModal();

 private:
  TFormFilterForSelectingClients& form_;
  FormBinder* binder_;
};

}  // namespace corv
