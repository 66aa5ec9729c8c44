/*
 * Encrypts and decrypts the stored mail password with AES-256-GCM through OpenSSL, under a 32-byte
 * key kept in a per-user key file. Protect and Unprotect both get the key from ReadKey, which
 * creates the file only when Protect asks for it. A protected value is the mark followed by base64
 * of nonce, ciphertext and tag. A value without the mark passes through Unprotect unchanged, and
 * the key is wiped from the stack after each use.
 */
#include "config/password_store.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/base64.h"

namespace corv {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// Binds a protected value to its use: a value copied from another field does not decrypt.
constexpr const char* kAssociated = "AlarmEMail/EMailPassword";

// Turns an errno value into the text that the error messages append.
std::string SystemError(int code) {
  return std::strerror(code);
}

// Creates the folder with its missing parents, new levels only for the user.
bool MakeFolders(const std::string& path, std::string& error) {
  // The path is walked one separator at a time, and each prefix is created in turn. For
  // "/home/u/.config/corv/" that is "/home", "/home/u", "/home/u/.config", "/home/u/.config/corv"
  // and then the whole path, where EEXIST counts as success.
  std::string sofar;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t next = path.find('/', at + 1);
    if (next == std::string::npos) next = path.size();
    sofar = path.substr(0, next);
    at = next;
    // A leading "/" alone would make the first prefix empty, so it is skipped rather than passed
    // to mkdir.
    if (sofar.empty() || sofar == "/") continue;
    if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "Cannot create the folder of the password key \"" + sofar + "\": " + SystemError(errno);
      return false;
    }
  }
  return true;
}

// Owns an OpenSSL cipher context, so that every early exit from a chained check still frees it. A
// failed allocation leaves ctx null, and callers test for that first.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

// An empty argument falls back to the per-user folder, and a missing trailing "/" is added, so
// keyPath_ is always the folder plus "password.key".
PasswordStore::PasswordStore(std::string keyDir) : keyDir_(keyDir.empty() ? DefaultKeyDir() : std::move(keyDir)) {
  if (!keyDir_.empty() && keyDir_.back() != '/') keyDir_ += '/';
  keyPath_ = keyDir_ + "password.key";
}

std::string PasswordStore::DefaultKeyDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it is an absolute path. With HOME unset or empty, the result
  // is "/.config/corv/".
  if (xdg && *xdg == '/') return std::string(xdg) + "/corv/";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.config/corv/";
}

bool PasswordStore::IsProtected(const std::string& stored) {
  // Compares only at position 0, so the mark must open the value; a mark further in does not
  // count.
  return stored.rfind(kProtectedMark, 0) == 0;
}

bool PasswordStore::ReadKey(unsigned char key[32], bool create, std::string& error) const {
  int fd = open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A new key is made only when the file is absent and the caller asked for it. Any other open
  // failure falls through to the error below.
  if (fd < 0 && errno == ENOENT && create) {
    if (!MakeFolders(keyDir_, error)) return false;
    // Written under a temporary name and linked into place, so that a crash never
    // leaves a short key file and two programs starting at once agree on one key.
    std::string tmp = keyPath_ + ".XXXXXX";
    const int out = mkstemp(tmp.data());
    if (out < 0) {
      error = "Cannot create the password key file \"" + keyPath_ + "\": " + SystemError(errno);
      return false;
    }
    unsigned char fresh[kKeyBytes];
    // The chain stops at the first failed step, so a key is never linked without being made
    // private, written in full and synced.
    bool ok = RAND_bytes(fresh, sizeof fresh) == 1 && fchmod(out, 0600) == 0 &&
              write(out, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) && fsync(out) == 0;
    const int code = errno;
    close(out);
    // EEXIST means another process linked its key first. ok stays true, and that file is reopened
    // below, so both processes use one key.
    if (ok && link(tmp.c_str(), keyPath_.c_str()) != 0 && errno != EEXIST) ok = false;
    const int linkCode = errno;
    // The temporary name is removed in every case. After a link, keyPath_ still names the file.
    unlink(tmp.c_str());
    OPENSSL_cleanse(fresh, sizeof fresh);
    if (!ok) {
      error = "Cannot create the password key file \"" + keyPath_ + "\": " + SystemError(code ? code : linkCode);
      return false;
    }
    fd = open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    error = "The password key file \"" + keyPath_ + "\" cannot be opened: " + SystemError(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  // Rejects anything that is not a regular file owned by this user with no group or other
  // permission bits. For example, mode 0640 fails because 0640 & 077 is 040.
  if (ok && (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)) {
    error =
        "The password key file \"" + keyPath_ + "\" is not a file that only its owner can read (mode 0600 expected)";
    close(fd);
    return false;
  }
  ssize_t n = ok ? read(fd, key, kKeyBytes + 1) : -1;
  close(fd);
  // Only a read of exactly 32 bytes is accepted; a short file or a failed fstat (n = -1) ends
  // here.
  if (n != static_cast<ssize_t>(kKeyBytes)) {
    error = "The password key file \"" + keyPath_ + "\" is damaged (it must hold 32 bytes)";
    return false;
  }
  return true;
}

PasswordStore::Result PasswordStore::Protect(const std::string& password) const {
  Result r;
  unsigned char key[kKeyBytes];
  if (!ReadKey(key, true, r.Error)) return r;
  // Layout: the 12-byte nonce, the ciphertext (GCM keeps the password's length), then the 16-byte
  // tag. For an 8-byte password that is 36 bytes, and 48 base64 characters after the mark.
  std::vector<unsigned char> blob(kNonceBytes + password.size() + kTagBytes);
  CipherCtx c;
  int len = 0;
  bool ok =
      c.ctx && RAND_bytes(blob.data(), kNonceBytes) == 1 &&
      EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, blob.data()) == 1 &&
      EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAssociated),
                        static_cast<int>(std::strlen(kAssociated))) == 1 &&
      EVP_EncryptUpdate(c.ctx, blob.data() + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(password.data()),
                        static_cast<int>(password.size())) == 1 &&
      EVP_EncryptFinal_ex(c.ctx, blob.data() + kNonceBytes + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, blob.data() + kNonceBytes + password.size()) == 1;
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) {
    r.Error = "The password could not be encrypted";
    return r;
  }
  r.Ok = true;
  // kProtectedMark is a const char*, and the std::string returned by Base64Encode makes the + a
  // string concatenation.
  r.Value = kProtectedMark + Base64Encode(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
  return r;
}

PasswordStore::Result PasswordStore::Unprotect(const std::string& stored) const {
  Result r;
  if (!IsProtected(stored)) {
    r.Ok = true;
    r.Value = stored;
    return r;
  }
  std::vector<unsigned char> blob;
  // Fewer than 28 bytes cannot hold a nonce and a tag, so the value is damaged before any key is
  // read.
  if (!Base64Decode(std::string_view(stored).substr(std::strlen(kProtectedMark)), blob) ||
      blob.size() < kNonceBytes + kTagBytes) {
    r.Error = "The stored e-mail password is damaged and cannot be read";
    return r;
  }
  unsigned char key[kKeyBytes];
  // create is false, so reading a stored value never makes a new key, which could not decrypt it
  // anyway.
  if (!ReadKey(key, false, r.Error)) {
    r.Error = "The stored e-mail password cannot be read: " + r.Error;
    return r;
  }
  const std::size_t textLen = blob.size() - kNonceBytes - kTagBytes;
  std::string plain(textLen, '\0');
  CipherCtx c;
  int len = 0;
  bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, blob.data()) == 1 &&
            EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAssociated),
                              static_cast<int>(std::strlen(kAssociated))) == 1 &&
            EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, blob.data() + kNonceBytes,
                              static_cast<int>(textLen)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, blob.data() + kNonceBytes + textLen) == 1 &&
            EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  OPENSSL_cleanse(key, sizeof key);
  // The tag check fails for another key, a changed value or different associated text. The partly
  // decrypted text is wiped before the error is returned.
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    r.Error = "The stored e-mail password cannot be read with the key file \"" + keyPath_ +
              "\" (another key, or the value was changed)";
    return r;
  }
  r.Ok = true;
  r.Value = std::move(plain);
  return r;
}

}  // namespace corv
