#pragma once
// Views make their widgets with the names of the model's controls, so that the binder
// finds them.
//
// Window thread only.
#include <QString>
#include <QWidget>

namespace corv {

template <typename W>
W* Named(const char* name, QWidget* parent) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace corv
