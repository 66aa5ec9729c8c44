#pragma once
// A password control whose value the settings file keeps protected (see
// config/password_store.h), never through the plain walk of the controls. The value as
// read and its stored form are remembered, so that an unchanged password is written
// back as it was (no new nonce), and a stored value that could not be read stays in the
// file as it is until a new password is typed.
//
// Window thread only.
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/ini_file.h"
#include "config/password_store.h"
#include "config/settings.h"

namespace corv {

class TProtectedPasswordSetting {
 public:
  // what names the password in error texts ("The e-mail password was not saved: ...").
  TProtectedPasswordSetting(Edit& edit, std::string section, std::string key, std::string what);

  void Load(const IniFile& ini, const PasswordStore& store, std::vector<std::string>& errors);
  void Save(IniFile& ini, SettingsTarget target, const PasswordStore& store, std::vector<std::string>& errors);

 private:
  Edit& edit_;
  std::string section_;
  std::string key_;
  std::string what_;
  std::string loaded_;
  std::string stored_;
  bool unreadable_ = false;
};

}  // namespace corv
