#pragma once
// Keeps the alarm mail's SMTP password out of the settings file in clear: the file
// holds it encrypted (AES-256-GCM, a random nonce per value, base64) under a key that
// only the current user can read, a 32-byte key file of mode 0600 in the user's
// configuration folder ($XDG_CONFIG_HOME/corv/, else ~/.config/corv/), created on the
// first save that needs it.
//
// A protected value starts with kProtectedMark. A value without the mark was written
// by hand or by an old version: it is taken as the password itself, and the next save
// writes it protected. A marked value that cannot be decrypted (key file missing,
// damaged, readable by others, or another key) is reported and kept as it stands, so
// that a broken key never loses the stored password; error texts never hold the
// password.
//
// Window thread only (one object per settings store).
#include <optional>
#include <string>

namespace corv {

class PasswordStore {
 public:
  static constexpr const char* kProtectedMark = "{AES256GCM}";

  // keyDir: the folder of the key file, ending with "/"; empty: the user's
  // configuration folder as above.
  explicit PasswordStore(std::string keyDir = {});

  const std::string& KeyFilePath() const { return keyPath_; }

  struct Result {
    bool Ok = false;
    std::string Value;  // the password (Unprotect) or the protected form (Protect)
    std::string Error;  // why not, when !Ok
  };

  static bool IsProtected(const std::string& stored);

  // The password from a stored value (plain values are returned as they are).
  Result Unprotect(const std::string& stored) const;
  // The protected form of password; creates the key file when it is missing.
  Result Protect(const std::string& password) const;

  // The user's configuration folder for corv, ending with "/".
  static std::string DefaultKeyDir();

 private:
  // The key, or an error text. create: make a new key file when there is none.
  bool ReadKey(unsigned char key[32], bool create, std::string& error) const;

  std::string keyDir_;
  std::string keyPath_;
};

}  // namespace corv
