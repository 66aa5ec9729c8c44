/*
 * Tests how a host name or dotted text becomes an IPv4 address in network byte order, and how the
 * addresses of all local adapters are joined into one comma list of at most 255 characters. Dotted
 * text and the empty name are checked directly, and "localhost" goes through the system resolver.
 * Custom names are resolved in a forked child whose private mount namespace lays the test's own
 * hosts and nsswitch files over the system ones. The child reports back through a pipe, with one
 * line per name or a "skip:" text.
 */
#include "config/host_resolve.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace corv {
namespace {

// Gives the in_addr value in network byte order, which is the form ResolveHost returns. Text that
// inet_pton rejects fails the expectation, and the zeroed value is still returned.
uint32_t Address(const char* dotted) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << dotted;
  return a.s_addr;
}

TAdapter AdapterWith(std::vector<std::string> addresses) {
  TAdapter a;
  for (auto& address : addresses) a.IpAddressList.push_back({address, "255.255.255.0"});
  return a;
}

TEST(LocalAddressList, EveryAddressOfEveryAdapter) {
  EXPECT_EQ(LocalAddressList(TIPInfo(std::vector<TAdapter>{})), "");
  // The adapter without addresses adds nothing, so no doubled comma appears between its
  // neighbours.
  EXPECT_EQ(LocalAddressList(
                TIPInfo({AdapterWith({"192.0.2.2", "192.0.2.3"}), AdapterWith({}), AdapterWith({"198.51.100.7"})})),
            "192.0.2.2,192.0.2.3,198.51.100.7");
}

TEST(LocalAddressList, CutTo255Characters) {
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("192.168.100." + std::to_string(100 + i));  // 15 characters each
  const std::string list = LocalAddressList(TIPInfo({AdapterWith(many)}));
  // There are 30 entries of 15 characters with 29 commas, which makes 479 characters, so the list
  // must be cut to exactly 255.
  EXPECT_EQ(list.size(), 255u);
  EXPECT_EQ(list.substr(0, 32), "192.168.100.100,192.168.100.101,");
  EXPECT_EQ(list.substr(240), "192.168.100.115");  // 16 entries of 16 characters, less one comma
}

TEST(LocalAddressList, ThisStationsAddresses) {
  const TIPInfo info;
  std::string expected;
  // Builds the expected list from this station's own TIPInfo in the same way, so the test holds on
  // any machine.
  for (const TAdapter& a : info.Adapters()) {
    for (const TInfoIPAddress& ip : a.IpAddressList) expected += (expected.empty() ? "" : ",") + ip.Address;
  }
  EXPECT_EQ(LocalAddressList(), expected.substr(0, 255));
  EXPECT_EQ(LocalAddressList().find("127.0.0.1"), std::string::npos);  // loopback is no adapter
}

TEST(ResolveHost, DottedAddressesAreConvertedDirectly) {
  EXPECT_EQ(ResolveHost("192.0.2.7"), Address("192.0.2.7"));
  EXPECT_EQ(ResolveHost("10.0.0.1"), Address("10.0.0.1"));
  EXPECT_EQ(ResolveHost("0.0.0.0"), 0u);
  EXPECT_EQ(ResolveHost("255.255.255.255"), kUnresolvedHost);
}

TEST(ResolveHost, EmptyNameGivesAllOnes) {
  EXPECT_EQ(ResolveHost(""), 0xFFFFFFFFu);
}

TEST(ResolveHost, LocalhostThroughTheSystemResolver) {
  // Every Linux resolves "localhost" without the network (hosts file or nss-myhostname).
  EXPECT_EQ(ResolveHost("localhost"), Address("127.0.0.1"));
}

// Names of a hosts file of the test's own, seen by the system resolver in a child
// process with a private mount namespace: /etc/hosts and /etc/nsswitch.conf are bound
// over by the test's files ("hosts: files" only, so that nothing goes to DNS).
// Skipped where mount namespaces cannot be made (no rights, or a sandbox without them).
TEST(ResolveHost, NamesOfTheTestsOwnHostsFile) {
  // mkdtemp replaces the XXXXXX in place, so folder then holds the real path that the cleanup
  // below removes.
  char folder[] = "/tmp/corv-hosts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string hosts = std::string(folder) + "/hosts";
  const std::string nsswitch = std::string(folder) + "/nsswitch.conf";
  std::ofstream(hosts) << "127.0.0.1 localhost\n192.0.2.77 corv-test-station corv-alias\n"
                          "198.51.100.1 corv-second\n";
  std::ofstream(nsswitch) << "hosts: files\n";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto answer = [&](const std::string& text) {
      (void)!write(fds[1], text.data(), text.size());
      _exit(0);
    };
    // Each failing step answers with a text starting "skip:" and exits. The parent turns that text
    // into GTEST_SKIP instead of a failure.
    if (unshare(CLONE_NEWNS) != 0) answer("skip: unshare(CLONE_NEWNS) failed");
    // Marking / as recursively private keeps the bind mounts below from propagating into the
    // parent's mount namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) answer("skip: private mounts refused");
    if (mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0 ||
        mount(nsswitch.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0) {
      answer("skip: bind mounts refused");
    }
    std::ostringstream out;
    // "CORV-ALIAS" checks case-insensitive lookup of an alias. "corv-unknown-name" checks that a
    // name absent from "hosts: files" yields all ones.
    for (const char* name : {"corv-test-station", "CORV-ALIAS", "corv-second", "corv-unknown-name", "localhost"}) {
      const uint32_t a = ResolveHost(name);
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &a, text, sizeof text);
      out << text << "\n";
    }
    answer(out.str());
  }
  close(fds[1]);
  std::string result;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  unlink(hosts.c_str());
  unlink(nsswitch.c_str());
  rmdir(folder);
  // The temporary files are removed before the skip, so a skipped run leaves nothing behind.
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "192.0.2.77\n192.0.2.77\n198.51.100.1\n255.255.255.255\n127.0.0.1\n");
}

}  // namespace
}  // namespace corv
