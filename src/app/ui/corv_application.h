#pragma once
// The Qt application of corv: an exception that reaches the main loop is logged as a
// program error (its message on one line), never shown and never fatal.
//
// Window thread only.
#include <QApplication>

namespace corv {

class CorvApplication final : public QApplication {
  Q_OBJECT
 public:
  CorvApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace corv
