#pragma once
// The network-namespace lab: throw-away network namespaces joined by veth pairs, made
// by a test and removed when it ends, so that test traffic never touches the host's
// interfaces. Names carry the process id and a counter, so tests may run in parallel;
// namespaces left behind by a crashed run (its process gone) are removed by the next
// lab that is made.
//
// Needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN); a test asks IsRoot() first and skips
// with SkipReason() otherwise.
//
// A station's work runs in its namespace by entering it on the calling thread
// (TNetnsScope): sockets made there, and threads started there, stay in it after the
// scope ends.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frames/eth_addr.h"

namespace corv::lab {

bool IsRoot();
// "needs root: ..." for GTEST_SKIP().
std::string SkipReason();

// Runs a program (searched on PATH) with arguments, never through a shell. Returns its
// exit status (-1 when it could not run); output receives standard output and error.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Every lab namespace is named "corvlab-" + process id + "-" + the rest, so that a later
// run can tell which ones were left behind.
std::string LabNamespacePrefix();
// Removes lab namespaces of earlier runs whose process is gone.
void RemoveStaleNamespaces();

// One station of the lab: a namespace with one end of a veth pair.
struct TLabStation {
  std::string Namespace;
  std::string Interface;
  TIpAddress Ip{};
  TMacAddress Mac{};
};

// Two namespaces, A and B, joined by a veth pair in the subnet 10.x.y.0/24 (A .1, B .2),
// IPv6 off (no router solicitations on the link), both ends up.
class TLabNetwork {
 public:
  // Makes the lab; nullptr with the reason in error when something failed (what was
  // made is removed again).
  static std::unique_ptr<TLabNetwork> Create(std::string& error);
  ~TLabNetwork();
  TLabNetwork(const TLabNetwork&) = delete;
  TLabNetwork& operator=(const TLabNetwork&) = delete;

  const TLabStation& A() const { return a_; }
  const TLabStation& B() const { return b_; }

  // Runs `ip` inside a station's namespace ("ip -n NS ..."); true on success.
  bool Ip(const TLabStation& station, const std::vector<std::string>& args, std::string* output = nullptr) const;

 private:
  TLabNetwork() = default;
  TLabStation a_;
  TLabStation b_;
  std::vector<std::string> namespaces_;
};

// Enters a named network namespace on the calling thread for the scope's lifetime.
class TNetnsScope {
 public:
  explicit TNetnsScope(const std::string& name);
  ~TNetnsScope();
  TNetnsScope(const TNetnsScope&) = delete;
  TNetnsScope& operator=(const TNetnsScope&) = delete;
  bool Ok() const { return ok_; }

 private:
  int saved_ = -1;
  bool ok_ = false;
};

// Starts fn on a new thread inside the namespace.
std::thread StartInNamespace(const std::string& name, std::function<void()> fn);

// The MAC address `ip` shows for an interface of a namespace (independent of our own
// ioctl readers); NoMac when it cannot be read.
TMacAddress MacShownByIp(const std::string& ns, const std::string& interfaceName);

// One counter of the "Icmp:" lines of a /proc/net/snmp text (e.g. "InEchos",
// "OutDestUnreachs"); -1 when it is not there.
long long IcmpCounter(const std::string& snmp, const std::string& name);

// Waits (real time, up to timeoutMs) until condition holds; true when it did.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 3000);

}  // namespace corv::lab
