#pragma once
// Symbolic names of the operating system's error codes, for reports that show a
// code together with its name (the file routines, the adapter queries).
//
// On Linux the codes are errno values. Any thread may call.
#include <cstddef>
#include <cstdint>
#include <string>

namespace corv {

// The longest name the table gives, in characters.
inline constexpr std::size_t kMaxErrorNameLength = 63;

// The symbolic name of code: the C library's errno name ("ENOENT" for 2, "EACCES"
// for 13); 0 gives "NO_ERROR, ERROR_SUCCESS"; -1 .. -8 give the names of the old
// file-decompression errors ("LZERROR_BADINHANDLE" .. "LZERROR_UNKNOWNALG"), which
// the program's reports still use; every other code gives "?". At most 63 characters.
std::string ErrorCodeName(int32_t code);

}  // namespace corv
