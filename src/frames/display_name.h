#pragma once
// The entries of the echo-client lists and the sender's IP destination list: a station's
// name with its IPv4 address in parentheses, "PC-LAB3(192.168.1.17)", or a bare address.
// The address scanner writes them; the sender and the results database read them back.
//
// Thread safety: pure functions; any thread.
#include <string>
#include <string_view>

#include "frames/eth_addr.h"

namespace corv {

// The entry for a station: name if not empty, with "(" + the address text + ")"
// appended when it differs from the address text; the address text alone otherwise.
std::string DisplayNameFor(std::string_view name, const std::string& ipText);

// The name of an entry: the text before "(" when the entry holds "(" before ")" and the
// text between them is a dotted IPv4 address; otherwise the whole entry.
std::string DisplayNameHost(std::string_view entry);

// The address of an entry: true, with address set, when the entry holds "(" before ")"
// and the text between them is a dotted IPv4 address; false (address unchanged)
// otherwise.
bool DisplayNameAddress(std::string_view entry, TIpAddress& address);

}  // namespace corv
