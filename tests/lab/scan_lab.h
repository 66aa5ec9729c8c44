#pragma once
// The address scanner's lab: a link of stations on a Linux bridge and a router to a
// remote subnet, each a network namespace, with real peer programs answering the
// scanner's probes, and the ground truth of what a scan must find.
//
//   link 10.77.1.0/24 (a bridge in a namespace of its own)
//     .1   S  the scanner; default route via .254, DNS server .2 (/etc/netns/S/resolv.conf)
//     .2   D  dnsmasq: PTR names from a hosts file, no upstream; kernel ICMP
//     .10  P  kernel ICMP only                      } one namespace, one interface,
//     .11  P  kernel ICMP and socat UDP echo on 7   } two addresses
//     .20  M  mirrix UDP echo on 1720, nmbd "MIRRIXPC", kernel ICMP
//     .30  E  corv ECHO (MAC-layer echo); ICMP echo off
//     .40  N  nmbd "NBONLY"; ICMP echo off (answers no echo probe at all)
//     .254 R  the router (outside the scanned range)
//   remote 10.77.2.0/24 behind R (.1)
//     .5   X  kernel ICMP and socat UDP echo on 7
//     .6   X  kernel ICMP only
//
// Every other address of the range is silent. The ICMP rate limit is off in every
// namespace, so that answers to probes 20 ms apart do not go missing. Addresses may be
// the same in every lab: each lab's namespaces see only themselves; names carry the
// process id and a counter like the other labs' (lab_net.h), so labs may be made in
// parallel and what a crashed run left behind is removed by the next.
//
// Needs root. The peer programs are started by Start() and ended (with whatever they
// left running in the lab's namespaces) when the lab is destroyed.
#include <memory>
#include <string>
#include <vector>

#include "frames/eth_addr.h"
#include "lab_net.h"
#include "lab_process.h"

namespace corv::lab {

// One station as a scan must show it.
struct TScanTruth {
  std::string Address;
  TMacAddress Mac{};
  std::string DnsName;
  std::string NetBiosName;
  bool MacLayerEcho = false;
  bool PingEcho = false;
  bool UdpPort1Echo = false;
  bool UdpPort2Echo = false;
};

class TScanLab {
 public:
  static constexpr uint16_t kUdpPort1 = 7;
  static constexpr uint16_t kUdpPort2 = 1720;

  // Makes the namespaces and links; nullptr with the reason in error when something
  // failed (what was made is removed again).
  static std::unique_ptr<TScanLab> Create(const std::string& workDir, std::string& error);
  ~TScanLab();
  TScanLab(const TScanLab&) = delete;
  TScanLab& operator=(const TScanLab&) = delete;

  // Starts the peers (dnsmasq, socat, mirrix, nmbd, corv ECHO) and waits until each one
  // answers a real query from S; false with the reason otherwise.
  bool StartPeers(std::string& error);
  // nmbd on S itself ("SCANNERPC"), which then has S's port 137; false with the reason
  // when it does not answer.
  bool StartNmbdOnS(std::string& error);

  const TLabStation& S() const { return s_; }
  TMacAddress RouterLinkMac() const { return routerMac_; }
  TIpAddress RouterLinkIp() const;
  TIpAddress DnsIp() const;
  TMacAddress DnsMac() const;
  // The scan's main range and its additional subnet line.
  std::string RangeStart() const { return "10.77.1.1"; }
  std::string RangeEnd() const { return "10.77.1.63"; }
  std::string RemoteSubnet() const { return "10.77.2.4/30"; }

  // What a scan of the range and the subnet finds, in address order.
  std::vector<TScanTruth> GroundTruth() const;

  // `cat /proc/net/snmp` in S: its ICMP counters.
  long long SIcmpCounter(const std::string& name) const;

  // Where the peers keep their files and output.
  const std::string& WorkDir() const { return workDir_; }

 private:
  TScanLab() = default;
  bool Run(const std::vector<std::string>& argv, std::string& error);
  bool StartPeer(TLabProcess& process, const std::string& ns, const std::string& program,
                 const std::vector<std::string>& args, const std::string& name, std::string& error);
  std::string NmbdConfig(const std::string& name, const std::string& netbiosName, const std::string& interfaceName);

  std::string workDir_;
  std::string stem_;
  TLabStation s_;
  // The namespaces and the interface on the link of each peer, by role.
  struct TPeer {
    std::string Namespace;
    std::string Interface;
    TMacAddress Mac{};
  };
  TPeer d_, p_, m_, e_, n_, x_;
  std::string r_;
  TMacAddress routerMac_{};
  std::string resolvDir_;
  std::vector<std::string> namespaces_;
  // Stopped before the namespaces go, in reverse order of starting.
  std::vector<std::unique_ptr<TLabProcess>> peers_;
};

}  // namespace corv::lab
