#pragma once
// Whole-file rewrites that a crash cannot leave half-written: the content goes to a
// temporary file in the same folder, is flushed to disk, and then renamed over the
// target. An existing target keeps its permission bits.
//
// Any thread (different targets).
#include <string>
#include <string_view>

namespace corv {

// False with an error text naming the file and the system's reason; the old file is
// then untouched.
bool WriteFileAtomic(const std::string& path, std::string_view content, std::string& error);

}  // namespace corv
