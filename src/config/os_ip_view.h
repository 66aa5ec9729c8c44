#pragma once
// The operating system's IP configuration as the network configuration window reads it:
// per adapter its description, hardware address (12 hex digits), IPv4 address, mask,
// gateway, DHCP and DNS server, the host name and node type, the labels the listing is
// written with, and the problems met while reading it.
//
// The window depends only on this plain view and on TOsIpConfigSource, so that it can
// be tested with hand-made configurations; the program plugs in the ipconfig-style
// reader, and OsIpViewFromIpInfo gives a view from the kernel's adapter table.
//
// Window thread only.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ip_info.h"

namespace corv {

struct TOsIpAdapter {
  std::string Description;
  std::string HardwareAddress;  // 12 hex digits, no separators
  std::string IpAddress;        // empty when none
  std::string SubnetMask;
  std::string Gateway;
  std::string DhcpServer;
  std::string DnsServer;
};

// The label texts of the listing (the built-in ones are German, as the reader's).
struct TOsIpLabels {
  std::string Host = "Hostname";
  std::string Node = "Knotentyp";
  std::string Description = "Beschreibung";
  std::string Mac = "Physikalische Adresse";
  std::string Ip = "IP-Adresse";
  std::string Subnet = "Subnet Mask";
  std::string Gateway = "Standard-Gateway";
};

struct TOsIpView {
  std::vector<TOsIpAdapter> Adapters;
  std::string HostName;
  std::string NodeType;
  std::string VersionName;
  std::string LanguageName;
  TOsIpLabels Labels;
  std::vector<std::string> ErrorLines;  // one per problem met
  std::vector<int> ErrorKinds;          // kind numbers of the problems (23: definitions file missing)

  bool HasErrorKind(int kind) const;
  // Index of the adapter whose hardware address is macText (12 hex digits, either
  // case); -1 when none.
  int IndexOfMac(const std::string& macText) const;
  // Index of the adapter whose trimmed description is description; -1 when none.
  int IndexOfDescription(const std::string& description) const;
};

// Where the window gets the view from; RefreshIPConfig reads the system again.
class TOsIpConfigSource {
 public:
  virtual ~TOsIpConfigSource() = default;
  virtual void RefreshIPConfig() = 0;
  virtual const TOsIpView& View() const = 0;
};

// A view of the kernel's adapter table: the description is the interface name, the
// first IPv4 address, mask and gateway of each adapter, its DHCP server, and dnsServer
// for every adapter with an IPv4 address (Linux keeps one resolver list for all).
// Adapters without a hardware address are left out (they cannot carry Ethernet frames).
TOsIpView OsIpViewFromIpInfo(const TIPInfo& info, const std::string& dnsServer = {});

// The first "nameserver" of a resolv.conf text that is an IPv4 address; empty when none.
std::string FirstIpv4Nameserver(std::string_view resolvConf);

// A source that reads TIPInfo and /etc/resolv.conf at each refresh (the labels are the
// built-in ones, the system family "Linux").
class TIpInfoSource final : public TOsIpConfigSource {
 public:
  void RefreshIPConfig() override;
  const TOsIpView& View() const override { return view_; }

 private:
  TOsIpView view_;
};

// A source holding a given view (tests, and owners that read the system themselves).
class TFixedOsIpSource final : public TOsIpConfigSource {
 public:
  explicit TFixedOsIpSource(TOsIpView view = {}) : view_(std::move(view)) {}
  void RefreshIPConfig() override { ++Refreshes; }
  const TOsIpView& View() const override { return view_; }
  TOsIpView& Mutable() { return view_; }
  int Refreshes = 0;

 private:
  TOsIpView view_;
};

}  // namespace corv
