/*
 * Builds the station's comma-joined address list from an adapter snapshot and turns a host name
 * into an IPv4 address, trying the dotted form before asking the system resolver.
 */
#include "config/host_resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/text.h"

namespace corv {

namespace {
constexpr std::size_t kMaxAddressListLength = 255;
}  // namespace

std::string LocalAddressList(const TIPInfo& info) {
  std::string list;
  for (const TAdapter& a : info.Adapters()) {
    for (const TInfoIPAddress& ip : a.IpAddressList) list += "," + ip.Address;
  }
  if (!list.empty()) list.erase(0, 1);
  return Utf8Left(list, kMaxAddressListLength);
}

std::string LocalAddressList() {
  return LocalAddressList(TIPInfo());
}

uint32_t ResolveHost(std::string_view name) {
  if (name.empty()) return kUnresolvedHost;
  const std::string text(name);
  in_addr dotted{};
  // A dotted address needs no resolver call, and inet_pton already yields network byte order.
  if (::inet_pton(AF_INET, text.c_str(), &dotted) == 1) return dotted.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address rather than one per socket type
  addrinfo* result = nullptr;
  if (::getaddrinfo(text.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return kUnresolvedHost;
  uint32_t address = kUnresolvedHost;
  for (const addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
      address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
      break;
    }
  }
  ::freeaddrinfo(result);
  return address;
}

}  // namespace corv
