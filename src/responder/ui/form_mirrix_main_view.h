#pragma once
// The responder's main window widgets. All behaviour lives in
// TFormCorvameterMirrix_Main; this lays out widgets named after its controls, binds
// them, shows the pictures and the taskbar text, and tells the model when the window
// is minimized, restored or closed.
//
// Window thread only.
#include <QWidget>

#include "responder/form_mirrix_main.h"

class QFrame;
class QPushButton;

namespace corv {

class FormBinder;
class FormInfoView;

class FormCorvameterMirrixMainView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormCorvameterMirrixMainView(TFormCorvameterMirrix_Main& form, QWidget* parent = nullptr);
  ~FormCorvameterMirrixMainView() override;

  FormBinder& Binder() { return *binder_; }
  FormInfoView& InfoView() { return *infoView_; }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshFromModel();
  void FollowModelWidth();

  TFormCorvameterMirrix_Main& form_;
  FormBinder* binder_;
  FormInfoView* infoView_;
  QFrame* panelEchoDelay_;
  QPushButton* startStop_;
  bool widthPending_ = false;
};

}  // namespace corv
