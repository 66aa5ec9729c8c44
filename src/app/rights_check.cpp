/*
 * Reads the process's capabilities with the capget system call and names which of CAP_NET_RAW and
 * CAP_NET_ADMIN the effective set lacks; a failed read counts as both lacking.
 */
#include "app/rights_check.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corv {

bool HasNetworkRights(std::string& missing) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  missing.clear();
  if (syscall(SYS_capget, &header, data) != 0) {
    missing = "CAP_NET_RAW CAP_NET_ADMIN (capabilities unreadable)";
    return false;
  }
  // Capability cap is bit cap % 32 of the 32-bit word cap / 32.
  const auto has = [&](int cap) { return (data[cap / 32].effective & (1u << (cap % 32))) != 0; };
  if (!has(CAP_NET_RAW)) missing += "CAP_NET_RAW";
  if (!has(CAP_NET_ADMIN)) missing += missing.empty() ? "CAP_NET_ADMIN" : " CAP_NET_ADMIN";
  return missing.empty();
}

}  // namespace corv
