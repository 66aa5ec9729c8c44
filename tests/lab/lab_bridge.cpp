/*
 * Builds the three-station bridge lab by running `ip` and `sysctl` as child programs. Four
 * namespaces (bridge, S, B, C) are added, each with IPv6 off and loopback up. A bridge with
 * spanning tree off and no forward delay is made in the bridge namespace, and each station gets a
 * veth pair whose peer becomes a bridge port. Each namespace is recorded in namespaces_ as soon as
 * it exists, so when Create returns nullptr the discarded unique_ptr's destructor deletes what was
 * made.
 */
#include "lab_bridge.h"

#include <unistd.h>

#include <atomic>

namespace corv::lab {

namespace {

// Labs made by this process. fetch_add gives each Create its own n, which goes into the names and
// the subnet.
std::atomic<int> g_bridges{0};

}  // namespace

std::unique_ptr<TLabBridge> TLabBridge::Create(std::string& error) {
  const int n = g_bridges.fetch_add(1);
  // Only the call that gets n == 0 clears namespaces left by dead processes.
  if (n == 0) RemoveStaleNamespaces();
  const int pid = getpid();
  std::unique_ptr<TLabBridge> lab(new TLabBridge);
  // "b" in the counter keeps these apart from the two-station labs of the same process.
  const std::string stem = LabNamespacePrefix() + std::to_string(pid) + "-b" + std::to_string(n);
  // Interface names have at most 15 characters; each is unique on the whole machine, so
  // that two processes making labs at once never meet while the pairs are made.
  const std::string ifStem = "cv" + std::to_string(pid % 100000) + "y" + std::to_string(n % 1000);
  lab->bridgeNamespace_ = stem + "-br";
  const std::string bridge = ifStem + "br";
  // The subnet is in 0..12799. For example, pid 1000 and n 0 give 11000. The second octet is 150 +
  // (11000 >> 8) % 50 = 192 and the third is 11000 & 0xFF = 248, so S is 10.192.248.1. The range
  // 150..199 keeps these apart from TLabNetwork's 200..249.
  const int subnet = (pid * 11 + n) % 12800;
  const char* roles[3] = {"s", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    TLabStation& s = lab->stations_[i];
    s.Namespace = stem + "-" + roles[i];
    s.Interface = ifStem + roles[i];
    s.Ip = {{10, static_cast<uint8_t>(150 + (subnet >> 8) % 50), static_cast<uint8_t>(subnet & 0xFF),
             static_cast<uint8_t>(i + 1)}};
  }

  // Returns true on exit status 0. Otherwise it writes the command line and its output into error
  // and returns false, so every failure below can simply return nullptr.
  auto run = [&](const std::vector<std::string>& argv) {
    std::string out;
    if (RunProgram(argv, &out) == 0) return true;
    error = "";
    for (const std::string& a : argv) error += a + " ";
    error += ": " + out;
    return false;
  };
  for (const std::string& ns :
       {lab->bridgeNamespace_, lab->stations_[0].Namespace, lab->stations_[1].Namespace, lab->stations_[2].Namespace}) {
    if (!run({"ip", "netns", "add", ns})) return nullptr;
    lab->namespaces_.push_back(ns);
    if (!run({"ip", "netns", "exec", ns, "sysctl", "-qw", "net.ipv6.conf.all.disable_ipv6=1",
              "net.ipv6.conf.default.disable_ipv6=1"}) ||
        !run({"ip", "-n", ns, "link", "set", "lo", "up"})) {
      return nullptr;
    }
  }
  const std::string& br = lab->bridgeNamespace_;
  if (!run({"ip", "-n", br, "link", "add", bridge, "type", "bridge", "stp_state", "0", "forward_delay", "0"}) ||
      !run({"ip", "-n", br, "link", "set", bridge, "up"})) {
    return nullptr;
  }
  for (TLabStation& s : lab->stations_) {
    const std::string port = s.Interface + "p";
    // The bridge-side end, named after the station's interface plus "p", is made directly in the
    // bridge namespace and then enslaved to the bridge.
    if (!run({"ip", "link", "add", s.Interface, "netns", s.Namespace, "type", "veth", "peer", "name", port, "netns",
              br}) ||
        !run({"ip", "-n", br, "link", "set", port, "master", bridge}) ||
        !run({"ip", "-n", br, "link", "set", port, "up"}) ||
        !run({"ip", "-n", s.Namespace, "addr", "add", IpToText(s.Ip) + "/24", "dev", s.Interface}) ||
        !run({"ip", "-n", s.Namespace, "link", "set", s.Interface, "up"})) {
      return nullptr;
    }
    // A station without a readable MAC fails the whole lab.
    s.Mac = MacShownByIp(s.Namespace, s.Interface);
    if (s.Mac == NoMac) {
      error = "no MAC address shown for " + s.Interface;
      return nullptr;
    }
  }
  return lab;
}

// The result of each delete is ignored, so removal continues past a failure.
TLabBridge::~TLabBridge() {
  for (const std::string& ns : namespaces_) RunProgram({"ip", "netns", "del", ns});
}

}  // namespace corv::lab
