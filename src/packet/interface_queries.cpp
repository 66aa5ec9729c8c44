/*
 * Answers questions about one named interface through ioctls on a single AF_INET datagram socket,
 * which TInterfaceQuery opens in its constructor and closes in its destructor. The constructor
 * looks the name up as an index once. Each query then copies the stored name into a fresh ifreq,
 * makes one request, and returns 0 or the errno. PermanentMac and LinkSpeed go through SIOCETHTOOL
 * using the request buffers below, and IsEthernetInterface pairs a query object with HardwareType.
 */
#include "packet/interface_queries.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corv {

namespace {

// ETHTOOL_GLINKSETTINGS wants room for three link-mode bitmaps after the request; the
// kernel tells how many 32-bit words each needs (at most 127).
struct alignas(8) LinkSettingsRequest {
  // Sized for the largest answer, 127 words for each of the three bitmaps, so the second call fits
  // whatever count the kernel asks for.
  uint8_t bytes[sizeof(ethtool_link_settings) + 3 * 127 * sizeof(uint32_t)];
  ethtool_link_settings& Req() { return *reinterpret_cast<ethtool_link_settings*>(bytes); }
};

// ETHTOOL_GPERMADDR answers into the bytes after the request head.
struct alignas(8) PermanentAddressRequest {
  // The 32 spare bytes match the size offered in PermanentMac, which is the most address bytes the
  // kernel may write back.
  uint8_t bytes[sizeof(ethtool_perm_addr) + 32];
  ethtool_perm_addr& Head() { return *reinterpret_cast<ethtool_perm_addr*>(bytes); }
};

}  // namespace

TInterfaceQuery::TInterfaceQuery(std::string_view interfaceName) {
  // A name of 16 bytes or more would leave no terminating zero in name_ or ifr_name, so it is
  // rejected as an unknown device before any socket is made.
  if (interfaceName.empty() || interfaceName.size() >= sizeof(name_)) {
    openError_ = ENODEV;
    return;
  }
  std::memcpy(name_, interfaceName.data(), interfaceName.size());
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    openError_ = errno;
    return;
  }
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name_, sizeof(name_));
  if (::ioctl(fd_, SIOCGIFINDEX, &ifr) != 0) {
    openError_ = errno;
    return;
  }
  index_ = ifr.ifr_ifindex;
  opened_ = true;
}

TInterfaceQuery::~TInterfaceQuery() {
  if (fd_ >= 0) ::close(fd_);
}

int TInterfaceQuery::CurrentMac(TMacAddress& mac) const {
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name_, sizeof(name_));
  if (::ioctl(fd_, SIOCGIFHWADDR, &ifr) != 0) return errno;
  mac = MacFromBytes(reinterpret_cast<const uint8_t*>(ifr.ifr_hwaddr.sa_data));
  return 0;
}

int TInterfaceQuery::HardwareType(uint16_t& type) const {
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name_, sizeof(name_));
  if (::ioctl(fd_, SIOCGIFHWADDR, &ifr) != 0) return errno;
  type = ifr.ifr_hwaddr.sa_family;
  return 0;
}

int TInterfaceQuery::PermanentMac(TMacAddress& mac) const {
  PermanentAddressRequest request{};
  request.Head().cmd = ETHTOOL_GPERMADDR;
  request.Head().size = 32;
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name_, sizeof(name_));
  ifr.ifr_data = reinterpret_cast<char*>(request.bytes);
  if (::ioctl(fd_, SIOCETHTOOL, &ifr) != 0) return errno;
  // The kernel sets size to the address length it wrote, and only 6 bytes make a MAC address.
  if (request.Head().size != 6) return EINVAL;  // not an Ethernet address
  mac = MacFromBytes(request.bytes + sizeof(ethtool_perm_addr));
  return 0;
}

int TInterfaceQuery::LinkSpeed(uint64_t& bitsPerSecond) const {
  uint32_t speed = SPEED_UNKNOWN;
  LinkSettingsRequest request{};
  request.Req().cmd = ETHTOOL_GLINKSETTINGS;
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name_, sizeof(name_));
  ifr.ifr_data = reinterpret_cast<char*>(request.bytes);
  // First call: the kernel answers with the negated number of bitmap words it wants.
  if (::ioctl(fd_, SIOCETHTOOL, &ifr) == 0 && request.Req().link_mode_masks_nwords < 0) {
    // For example, the kernel answers -3, so the second call offers 3 words for each bitmap.
    const int8_t words = static_cast<int8_t>(-request.Req().link_mode_masks_nwords);
    // Reassigning in place keeps request.bytes at the same address, so ifr.ifr_data still points
    // at it for the second call.
    request = LinkSettingsRequest{};
    request.Req().cmd = ETHTOOL_GLINKSETTINGS;
    request.Req().link_mode_masks_nwords = words;
    if (::ioctl(fd_, SIOCETHTOOL, &ifr) != 0) return errno;
    speed = request.Req().speed;
  } else {
    // Drivers older than the link-settings request still answer the old one.
    ethtool_cmd old{};
    old.cmd = ETHTOOL_GSET;
    ifr.ifr_data = reinterpret_cast<char*>(&old);
    if (::ioctl(fd_, SIOCETHTOOL, &ifr) != 0) return errno;
    speed = ethtool_cmd_speed(&old);
  }
  // The kernel reports the speed in Mbit/s, so 1000 becomes 1000000000 bit/s. Both 0 and
  // SPEED_UNKNOWN become 0.
  bitsPerSecond = (speed == 0 || speed == static_cast<uint32_t>(SPEED_UNKNOWN)) ? 0 : uint64_t{speed} * 1000000u;
  return 0;
}

bool IsEthernetInterface(std::string_view interfaceName) {
  TInterfaceQuery query(interfaceName);
  if (!query.Opened()) return false;
  uint16_t type = 0;
  // Loopback reports ARPHRD_LOOPBACK, so this type check alone keeps it out.
  return query.HardwareType(type) == 0 && type == ARPHRD_ETHER;
}

}  // namespace corv
