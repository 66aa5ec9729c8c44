#include "config/password_setting.h"

#include <utility>

namespace corv {

TProtectedPasswordSetting::TProtectedPasswordSetting(Edit& edit, std::string section, std::string key, std::string what)
    : edit_(edit), section_(std::move(section)), key_(std::move(key)), what_(std::move(what)) {}

void TProtectedPasswordSetting::Load(const IniFile& ini, const PasswordStore& store, std::vector<std::string>& errors) {
  // A protected value is decrypted, a plain one taken as it is.
  if (!ini.ValueExists(section_, key_)) return;
  const std::string stored = ini.ReadString(section_, key_, "");
  const PasswordStore::Result r = store.Unprotect(stored);
  if (r.Ok) {
    edit_.SetText(r.Value);
    loaded_ = r.Value;
    stored_ = PasswordStore::IsProtected(stored) ? stored : std::string();
    unreadable_ = false;
    return;
  }
  // Kept as it stands in the file until a new password is typed.
  edit_.SetText("");
  loaded_.clear();
  stored_ = stored;
  unreadable_ = true;
  errors.push_back(r.Error);
}

void TProtectedPasswordSetting::Save(IniFile& ini, SettingsTarget target, const PasswordStore& store,
                                     std::vector<std::string>& errors) {
  const std::string& password = edit_.Text();
  if (target == SettingsTarget::Memory) {
    // Cancel's picture of the settings stays in memory: the password as it stands.
    if (!unreadable_ || !password.empty()) ini.WriteString(section_, key_, password);
    return;
  }
  if (unreadable_ && password.empty()) {
    ini.WriteString(section_, key_, stored_);
    return;
  }
  if (password == loaded_ && !stored_.empty()) {
    ini.WriteString(section_, key_, stored_);  // unchanged: no new nonce
    return;
  }
  if (password.empty()) {
    ini.WriteString(section_, key_, "");
    loaded_.clear();
    stored_.clear();
    unreadable_ = false;
    return;
  }
  const PasswordStore::Result r = store.Protect(password);
  if (!r.Ok) {
    // Never written in clear: the file keeps what it had.
    errors.push_back("The " + what_ + " was not saved: " + r.Error);
    return;
  }
  ini.WriteString(section_, key_, r.Value);
  loaded_ = password;
  stored_ = r.Value;
  unreadable_ = false;
}

}  // namespace corv
