#pragma once
// Settings persistence over a window's control registry: every control that declares
// a section and key (Control::SetStorage) is read from and written to an INI file.
//
// Window thread only.
#include <string>
#include <vector>

#include "common/form.h"
#include "common/ini_file.h"

namespace corv {

// Takes each stored control's value from ini. A missing key leaves the control as it
// is; a value that does not fit the control (text where a number belongs) leaves it
// too and is named in the returned list ("section/key").
std::vector<std::string> LoadFormSettings(Form& form, const IniFile& ini);

// Writes each stored control's value into ini (integers decimal, booleans 1/0). Keys
// of the file that no control knows are kept. Returns the keys that could not be
// written.
std::vector<std::string> SaveFormSettings(const Form& form, IniFile& ini);

}  // namespace corv
