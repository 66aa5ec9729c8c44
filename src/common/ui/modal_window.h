#pragma once
// A view whose model decides when it closes, run modally: the window blocks the others
// while its model is visible, and the call returns once the model hid it.
//
// Window thread only.
#include <QWidget>

#include "common/form.h"

namespace corv {

void RunWindowModal(QWidget& window, Form& form);

}  // namespace corv
