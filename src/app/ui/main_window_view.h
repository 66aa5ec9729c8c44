#pragma once
// The main window's widgets: the five entry buttons, the menu, the logo and the status
// bar. Behaviour lives in TFormCorvameterMain.
//
// Window thread only.
#include <QMainWindow>
#include <functional>

#include "app/main_window.h"

namespace corv {

class FormBinder;

class MainWindowView final : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindowView(TFormCorvameterMain& form, QWidget* parent = nullptr);
  // Runs when the user closes the window (the shut-down sequence); the window closes after it.
  std::function<void()> OnClose;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TFormCorvameterMain& form_;
  FormBinder* binder_;
};

}  // namespace corv
