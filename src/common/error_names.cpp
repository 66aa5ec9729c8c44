#include "common/error_names.h"

#include <string.h>  // strerrorname_np (glibc 2.32 and later, a GNU extension)

#include <array>

namespace corv {

std::string ErrorCodeName(int32_t code) {
  // The two rows that are no errno names: success, and the decompression errors the
  // system's table carries below zero.
  static constexpr std::array<const char*, 8> kLzErrors{
      "LZERROR_BADINHANDLE", "LZERROR_BADOUTHANDLE", "LZERROR_READ",     "LZERROR_WRITE",
      "LZERROR_GLOBALLOC",   "LZERROR_GLOBLOCK",     "LZERROR_BADVALUE", "LZERROR_UNKNOWNALG",
  };
  if (code == 0) return "NO_ERROR, ERROR_SUCCESS";
  if (code < 0) {
    if (code >= -8) return kLzErrors[static_cast<std::size_t>(-code - 1)];
    return "?";
  }
  // strerrorname_np is thread-safe (it returns a constant string) and gives null for
  // a code the C library does not know.
  const char* name = strerrorname_np(code);
  if (name == nullptr || *name == '\0') return "?";
  std::string result(name);
  if (result.size() > kMaxErrorNameLength) result.resize(kMaxErrorNameLength);  // names are ASCII
  return result;
}

}  // namespace corv
