#pragma once
// The history of an address field: the earlier entries offered in its drop-down list,
// kept in a text file (one address per line) next to the program.
//
// Window thread only.
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The lines of content that are valid dotted-decimal IPv4 addresses (blanks and CR at
// their ends ignored), in file order.
std::vector<std::string> ParseAddressHistory(std::string_view content);

// ParseAddressHistory of the file at path; empty when it does not exist or cannot be read.
std::vector<std::string> LoadAddressHistory(const std::string& path);

// Appends text when it is not empty and not yet in the list; true when it was added.
bool AddToAddressHistory(std::vector<std::string>& history, const std::string& text);

// Writes the list, one entry per line (CR LF), replacing the file atomically. False
// with the reason in error; the old file is then untouched.
bool SaveAddressHistory(const std::string& path, const std::vector<std::string>& history, std::string& error);

}  // namespace corv
