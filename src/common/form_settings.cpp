/*
 * Walks the window's controls in registration order and moves each stored control's value between
 * its value text and its section and key in the INI file. Loading and saving each return the keys
 * that failed as "section/key".
 */
#include "common/form_settings.h"

namespace corv {

std::vector<std::string> LoadFormSettings(Form& form, const IniFile& ini) {
  std::vector<std::string> rejected;
  for (Control* c : form.Controls()) {
    // Unstored controls and absent keys are skipped, so SetValueText runs only for a value
    // actually in the file.
    if (!c->Stored() || !ini.ValueExists(c->StorageSection(), c->StorageKey())) continue;
    const std::string text = ini.ReadString(c->StorageSection(), c->StorageKey(), c->ValueText());
    if (!c->SetValueText(text)) rejected.push_back(c->StorageSection() + "/" + c->StorageKey());
  }
  return rejected;
}

std::vector<std::string> SaveFormSettings(const Form& form, IniFile& ini) {
  std::vector<std::string> failed;
  for (const Control* c : form.Controls()) {
    if (!c->Stored()) continue;
    if (!ini.WriteString(c->StorageSection(), c->StorageKey(), c->ValueText())) {
      failed.push_back(c->StorageSection() + "/" + c->StorageKey());
    }
  }
  return failed;
}

}  // namespace corv
