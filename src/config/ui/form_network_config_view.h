#pragma once
// The network configuration window's widgets. All behaviour lives in
// TFormNetworkConfigSnoop; this only lays out widgets named after its controls, binds
// them, and offers the context menu with the configuration listing and the error list.
//
// Window thread only.
#include <QWidget>

#include "config/form_network_config.h"

class QMenu;

namespace corv {

class FormBinder;

class FormNetworkConfigView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormNetworkConfigView(TFormNetworkConfigSnoop& form, QWidget* parent = nullptr);
  FormBinder& Binder() { return *binder_; }
  QMenu* PopupMenuDebug() const { return popup_; }

  // Shows the window application-modal and returns when the model has closed it. The
  // program installs this as the model's ModalRunner.
  void RunModal();

 private:
  TFormNetworkConfigSnoop& form_;
  FormBinder* binder_;
  QMenu* popup_;
};

}  // namespace corv
