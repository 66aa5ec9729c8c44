#pragma once
// The station's names as the information windows and reports show them: the computer
// name, the user's name, and the domain or workgroup it belongs to.
//
// Nothing here touches the network: the domain comes from the system's NIS domain,
// the host name, /etc/hosts and /etc/resolv.conf, never from a DNS query, so that the
// answer is immediate even on a station whose name server does not answer.
//
// Any thread.
#include <string>
#include <string_view>

namespace corv {

// The host name up to its first "." ("vm" for "vm.example.org"); empty when the system
// gives none.
std::string ComputerName();

// The login name of the effective user; else $USER; else the numeric user id.
std::string UserName();

// The first of: the NIS domain (unless empty or "(none)"); the DNS domain of the host
// (after the first "." of the host name, or of its canonical name in /etc/hosts); the
// domain of /etc/resolv.conf; else "WORKGROUP", the name a Windows station without a
// domain shows.
std::string DomainOrWorkgroup();

// --- The pieces, with the files' contents given, for tests ---

// The local domain that resolv.conf content names: the "domain" value or the first
// "search" entry, of whichever of those lines comes last (the resolver's own rule).
// A trailing "." is dropped; the root domain "." alone counts as none. Empty when none.
std::string ResolvConfDomain(std::string_view content);

// The canonical name (the first name of the line) of the first /etc/hosts entry that
// lists hostName, compared without regard to case; empty when none does.
std::string CanonicalNameFromHosts(std::string_view hostsContent, std::string_view hostName);

struct DomainSources {
  std::string NisDomain;   // from getdomainname
  std::string HostName;    // from gethostname, in full
  std::string HostsFile;   // content of /etc/hosts
  std::string ResolvConf;  // content of /etc/resolv.conf
};
// DomainOrWorkgroup's choice from the given sources.
std::string ChooseDomainOrWorkgroup(const DomainSources& sources);

}  // namespace corv
