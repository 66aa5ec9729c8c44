#pragma once
// The web server window's widgets. All behaviour lives in TFormWebServer; this lays out
// widgets named after its controls, binds them, keeps the request log scrolled to its
// end, fits the window's width to whether the log is shown, and shows the information
// window modally.
//
// Window thread only.
#include <QWidget>
#include <string>
#include <vector>

#include "webserver/form_web_server.h"

namespace corv {

class FormBinder;

class FormWebServerView final : public QWidget {
  Q_OBJECT
 public:
  explicit FormWebServerView(TFormWebServer& form, QWidget* parent = nullptr);
  ~FormWebServerView() override;
  FormBinder& Binder() { return *binder_; }

  // The information window: the lines, read-only, until "Close".
  void ShowInfo(const std::vector<std::string>& lines);

 private:
  void FitWidth();

  TFormWebServer& form_;
  FormBinder* binder_;
  QWidget* logPanel_;
  int subscription_ = 0;
};

}  // namespace corv
