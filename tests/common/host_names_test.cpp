/*
 * Checks how the host helpers find the computer name, the login and the domain. The live tests
 * compare against the system's own hostname and id commands and skip when those give nothing. The
 * parsing tests pass resolv.conf and hosts contents as strings. The last test passes all sources
 * at once to fix the order tried: NIS domain, dotted host name, canonical name in hosts,
 * resolv.conf, and finally WORKGROUP.
 */
#include "common/host_names.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace corv {
namespace {

// The first line a command prints, without its line break; empty when it cannot run.
std::string FirstLineOf(const char* command) {
  // popen runs the command through the shell; fgets reads at most 511 characters of the first
  // line.
  FILE* pipe = ::popen(command, "r");
  if (pipe == nullptr) return "";
  char buffer[512] = {};
  std::string line = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
  ::pclose(pipe);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

TEST(HostNames, ComputerNameIsTheShortHostName) {
  const std::string full = FirstLineOf("hostname 2>/dev/null");
  if (full.empty()) GTEST_SKIP() << "the hostname command is missing";
  // The short name is everything before the first dot; when there is none, find gives npos and
  // substr keeps the whole name.
  EXPECT_EQ(ComputerName(), full.substr(0, full.find('.')));
}

TEST(HostNames, UserNameIsTheEffectiveUsersLogin) {
  const std::string expected = FirstLineOf("id -un 2>/dev/null");
  if (expected.empty()) GTEST_SKIP() << "the id command is missing";
  EXPECT_EQ(UserName(), expected);
}

TEST(HostNames, DomainOfThisStationIsNeverEmpty) {
  // The value depends on the machine, so only its shape is checked; the WORKGROUP fallback keeps
  // it non-empty.
  const std::string domain = DomainOrWorkgroup();
  EXPECT_FALSE(domain.empty());
  EXPECT_NE(domain.front(), '.');
  EXPECT_NE(domain.back(), '.');
}

TEST(HostNames, ResolvConfDomain) {
  struct Case {
    const char* content;
    const char* expected;
  };
  // For "search" only the first listed domain counts; a trailing dot is dropped, tabs separate
  // words, and the keyword must stand alone as the first word.
  const std::vector<Case> cases = {
      {"", ""},
      {"nameserver 10.0.0.1\n", ""},
      {"domain example.org\nnameserver 10.0.0.1\n", "example.org"},
      {"search lab.example.org example.org\n", "lab.example.org"},
      {"search\tcorp.local.\r\n", "corp.local"},
      // The last of "domain" and "search" wins.
      {"domain first.org\nsearch second.org third.org\n", "second.org"},
      {"search second.org\ndomain first.org\n", "first.org"},
      {"# domain commented.org\n; search also.org\nnameserver 1.1.1.1", ""},
      {"searchdomain wrong.org\ndomain\n", ""},
      {"search .\n", ""},  // the root domain, as written by a local stub resolver
      {"  domain indented.org", "indented.org"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvConfDomain(c.content), c.expected) << c.content;
}

TEST(HostNames, CanonicalNameFromHosts) {
  const std::string hosts =
      "127.0.0.1\tlocalhost\n"
      "# 127.0.1.1 vm.commented.org vm\n"
      "127.0.1.1 vm.example.org   vm  # the station\r\n"
      "10.0.0.5 VM.other.org vm\n"
      "10.0.0.6 printer.example.org\n"
      "::1 localhost ip6-localhost\n";
  struct Case {
    const char* host;
    const char* expected;
  };
  // Names after the address are matched ignoring case, the first matching line wins, the result is
  // that line's first name, and text after # is ignored.
  const std::vector<Case> cases = {
      {"vm", "vm.example.org"},  // the first line that lists it
      {"VM", "vm.example.org"},
      {"vm.example.org", "vm.example.org"},
      {"printer.example.org", "printer.example.org"},
      {"ip6-localhost", "localhost"},
      {"station", ""},
      {"127.0.1.1", ""},  // an address is no name
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalNameFromHosts(hosts, c.host), c.expected) << c.host;
}

TEST(HostNames, DomainSourcesInOrder) {
  const std::string hosts = "127.0.1.1 vm.hosts.org vm\n127.0.0.1 bare\n";
  const std::string resolv = "search resolv.org\n";
  struct Case {
    const char* name;
    DomainSources sources;
    const char* expected;
  };
  // A NIS value of "(none)" counts as no domain; an undotted host name is looked up in hosts, and
  // a canonical name without a dot yields nothing, so resolv.conf decides.
  const std::vector<Case> cases = {
      {"NIS domain first", {"nis.local", "vm.host.org", hosts, resolv}, "nis.local"},
      {"NIS \"(none)\" is no domain", {"(none)", "vm.host.org", hosts, resolv}, "host.org"},
      {"full host name", {"", "vm.host.org", hosts, resolv}, "host.org"},
      {"canonical name in hosts", {"", "vm", hosts, resolv}, "hosts.org"},
      {"canonical name without a domain", {"(none)", "bare", hosts, resolv}, "resolv.org"},
      {"resolv.conf", {"", "other", hosts, resolv}, "resolv.org"},
      {"nothing at all", {"(none)", "other", "", "nameserver 10.0.0.1\n"}, "WORKGROUP"},
      {"no host name", {"", "", hosts, ""}, "WORKGROUP"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseDomainOrWorkgroup(c.sources), c.expected) << c.name;
}

}  // namespace
}  // namespace corv
