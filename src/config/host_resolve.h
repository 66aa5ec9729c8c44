#pragma once
// The two small socket services of the IP configuration readers: the station's own address list and
// host-name resolution through the system resolver.
//
// Linux needs no socket start-up or clean-up (the Windows sockets interface's
// WSAStartup/WSACleanup have no counterpart), so there is none here.
//
// Any thread. ResolveHost may wait for the system resolver (files, DNS, ...) when the
// name is not a dotted address.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ip_info.h"

namespace corv {

// The all-ones address ResolveHost gives for an empty name or a failed look-up.
inline constexpr uint32_t kUnresolvedHost = 0xFFFFFFFFu;

// For every adapter and every entry of its IP address list, "," + the address text, all
// joined, without the first comma, cut to 255 characters.
std::string LocalAddressList(const TIPInfo& info);
// LocalAddressList of this station's adapters (TIPInfo()).
std::string LocalAddressList();

// The IPv4 address of name, 4 bytes in network order (as in_addr::s_addr): a dotted
// address ("192.0.2.7") is converted directly; otherwise the name is looked up with
// getaddrinfo (IPv4 only) and its first address is returned. An empty name or a failed
// look-up gives kUnresolvedHost (255.255.255.255).
uint32_t ResolveHost(std::string_view name);

}  // namespace corv
