/*
 * Checks ErrorCodeName, which gives a symbolic name for a numeric error code: zero and small
 * negative codes have their own table names, positive codes take the C library's errno names, and
 * codes it does not know give "?".
 */
#include "common/error_names.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace corv {
namespace {

struct NameCase {
  int32_t Code;
  const char* Name;
};

TEST(ErrorCodeName, TableCases) {
  const NameCase cases[] = {
      {0, "NO_ERROR, ERROR_SUCCESS"},
      {-1, "LZERROR_BADINHANDLE"},
      {-2, "LZERROR_BADOUTHANDLE"},
      {-3, "LZERROR_READ"},
      {-4, "LZERROR_WRITE"},
      {-5, "LZERROR_GLOBALLOC"},
      {-6, "LZERROR_GLOBLOCK"},
      {-7, "LZERROR_BADVALUE"},
      {-8, "LZERROR_UNKNOWNALG"},
      {2, "ENOENT"},
      {13, "EACCES"},
      {17, "EEXIST"},
      {21, "EISDIR"},
      {28, "ENOSPC"},
      {-9, "?"},
      {-10000, "?"},
      {INT32_MIN, "?"},
      {10000, "?"},
      {INT32_MAX, "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorCodeName(c.Code), c.Name) << "code " << c.Code;
  }
}

// When two errno names share one code, the name returned is the one the C library uses.
TEST(ErrorCodeName, AliasesGiveTheCLibrarysName) {
  // EWOULDBLOCK and EAGAIN are one code on Linux; the C library names it EAGAIN.
  EXPECT_EQ(ErrorCodeName(EWOULDBLOCK), "EAGAIN");
}

// Scans codes 1 to 199: each name must be non-empty and at most 63 characters, and every name
// except "?" must start with E.
TEST(ErrorCodeName, EveryKnownNameIsShortAndSymbolic) {
  for (int32_t code = 1; code < 200; ++code) {
    const std::string name = ErrorCodeName(code);
    EXPECT_FALSE(name.empty()) << code;
    EXPECT_LE(name.size(), 63u) << code;
    if (name != "?") {
      EXPECT_EQ(name[0], 'E') << code << " " << name;
    }
  }
}

}  // namespace
}  // namespace corv
