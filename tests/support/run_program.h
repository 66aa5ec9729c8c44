#pragma once
// Runs a program of the system (sqlite3, ip, openssl, ...) for a test, never through a
// shell, and gives its standard output. Test thread only.
#include <string>
#include <vector>

namespace corv::testing {

// Runs argv (argv[0] looked up on PATH) and waits for it; out gets its standard output
// (its standard error is dropped). False when it cannot run or ends with a failure.
bool RunForOutput(const std::vector<std::string>& argv, std::string& out);

}  // namespace corv::testing
