/*
 * Builds and tears down a network lab for the address scanner from `ip` commands. Create makes one
 * namespace per role, joins the link stations to a bridge that sits in a namespace of its own, and
 * wires a router namespace to a remote subnet. StartPeers then starts the peer programs as
 * TLabProcess objects kept in peers_, and proves from S that each one answers, through the UDP and
 * raw-frame asks in the unnamed namespace. Each namespace is recorded in namespaces_ as soon as it
 * exists. The destructor also runs when Create gives up and returns nullptr; it stops the peers,
 * kills what is left in those namespaces and deletes them. GroundTruth states what a scan must
 * then find.
 */
#include "scan_lab.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frames/probe_frames.h"
#include "frames/test_frame.h"

namespace corv::lab {

namespace {

namespace fs = std::filesystem;

// Counts the labs made in this process. Its value before the increment numbers each lab's names,
// and the first lab of the process (value 0) clears namespaces left behind.
std::atomic<int> g_scanLabs{0};

// Where Debian's packages put the peers (dnsmasq-base, socat, samba): found without a
// PATH that lists the system folders.
constexpr const char* kDnsmasq = "/usr/sbin/dnsmasq";
constexpr const char* kSocat = "/usr/bin/socat";
constexpr const char* kNmbd = "/usr/sbin/nmbd";

// Address prefixes with their trailing dot, to which a host number is appended: kLink + "254"
// gives 10.77.1.254.
constexpr const char* kLink = "10.77.1.";
constexpr const char* kRemote = "10.77.2.";

TIpAddress Ip(const std::string& text) {
  TIpAddress ip = NoIp;
  TextToIp(text, ip);
  return ip;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be read gives an empty string, so the error texts built from peer output stay
// usable.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The UDP payload of a probe frame (20-byte IPv4 header, 8-byte UDP header).
std::vector<uint8_t> UdpPayload(const TProbeFrame& frame) {
  const auto v = frame.View();
  // Copies from ProbeDataOffset to the end of the frame's View, so the UDP socket sends only the
  // payload and the kernel builds the headers again.
  return {v.begin() + static_cast<std::ptrdiff_t>(ProbeDataOffset), v.end()};
}

// Sends payload from a socket of S to ip:port until an answer comes back (the peer may
// not listen yet) or timeoutMs pass; the answer in reply.
bool AskUdp(const std::string& ns, const std::string& ip, uint16_t port, const std::vector<uint8_t>& payload,
            std::vector<uint8_t>& reply, int timeoutMs) {
  // Held for the whole loop, so the socket of every attempt is made under it; when the scope
  // cannot be entered the ask fails at once.
  TNetnsScope in(ns);
  if (!in.Ok()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // Being connected, the socket receives only datagrams from ip:port. The n > 0 test below
    // passes over an error that a port-unreachable leaves on it, and each attempt starts again
    // with a fresh socket.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
    connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    send(fd, payload.data(), payload.size(), 0);
    pollfd p{fd, POLLIN, 0};
    // Each attempt waits up to 300 ms for an answer and then sleeps 100 ms, so a timeout of 20000
    // ms allows about 50 sends.
    if (poll(&p, 1, 300) == 1) {
      uint8_t buffer[2048];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        // The first datagram received counts as the answer; its content is not checked here.
        reply.assign(buffer, buffer + n);
        close(fd);
        return true;
      }
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Sends a raw test frame from S's interface to mac until the station there echoes it.
bool AskMacEcho(const TLabStation& s, const TMacAddress& mac, int timeoutMs) {
  TNetnsScope in(s.Namespace);
  if (!in.Ok()) return false;
  // Takes only frames of EtherType 0x88B5, and is bound below to the index of S's interface.
  const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(0x88B5));
  if (fd < 0) return false;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(0x88B5);
  address.sll_ifindex = static_cast<int>(if_nametoindex(s.Interface.c_str()));
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  TProbeFrame probe;
  BuildMacEchoProbe(probe, mac, s.Mac, 100);
  bool echoed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Resends the probe every 300 ms and polls in 50 ms slices in between, until an echo is seen or
  // timeoutMs pass. The socket is closed on either way out.
  while (!echoed && std::chrono::steady_clock::now() < deadline) {
    send(fd, probe.Bytes.data(), probe.Length, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!echoed && std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      uint8_t buffer[2048];
      sockaddr_ll from{};
      socklen_t size = sizeof from;
      const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
      // Our own frame going out is seen too; the echo comes from the station's MAC.
      echoed = n >= 14 && from.sll_pkttype != PACKET_OUTGOING && std::memcmp(buffer + 6, mac.b.data(), 6) == 0;
    }
  }
  close(fd);
  return echoed;
}

}  // namespace

TIpAddress TScanLab::RouterLinkIp() const {
  return Ip(std::string(kLink) + "254");
}
TIpAddress TScanLab::DnsIp() const {
  return Ip(std::string(kLink) + "2");
}
TMacAddress TScanLab::DnsMac() const {
  return d_.Mac;
}

// Returns true when argv exits with status 0. Otherwise error is replaced by each argument
// followed by a space, then ": " and the program's output, e.g. "ip netns add x : <output>".
bool TScanLab::Run(const std::vector<std::string>& argv, std::string& error) {
  std::string out;
  if (RunProgram(argv, &out) == 0) return true;
  error.clear();
  for (const std::string& a : argv) error += a + " ";
  error += ": " + out;
  return false;
}

std::unique_ptr<TScanLab> TScanLab::Create(const std::string& workDir, std::string& error) {
  const int n = g_scanLabs.fetch_add(1);
  if (n == 0) RemoveStaleNamespaces();
  const int pid = getpid();
  std::unique_ptr<TScanLab> lab(new TScanLab);
  lab->workDir_ = workDir;
  // Namespace names carry the process id and the lab's number, e.g. the prefix + "1234-s0"; each
  // role appends "-" and its name.
  lab->stem_ = LabNamespacePrefix() + std::to_string(pid) + "-s" + std::to_string(n);
  // Interface names have at most 15 characters and are unique on the whole machine.
  const std::string ifStem = "cv" + std::to_string(pid % 100000) + "z" + std::to_string(n % 100);
  const std::string bridgeNs = lab->stem_ + "-br";
  // Example: pid 1234567 and n 3 give ifStem "cv34567z3". That is at most 2+5+1+2 = 10 characters,
  // and the longest name built from it adds two more ("br", "rx", or a role plus "p"), so 12
  // characters stay under the limit.
  const std::string bridge = ifStem + "br";
  auto& L = *lab;
  // Every failing step writes its reason into the caller's error through Run and ends Create with
  // nullptr. The lab is then destroyed, which deletes the namespaces listed so far.
  auto run = [&](const std::vector<std::string>& argv) { return L.Run(argv, error); };
  auto makeNs = [&](const std::string& role) {
    const std::string ns = L.stem_ + "-" + role;
    if (!run({"ip", "netns", "add", ns})) return std::string();
    // Recorded right after it exists and before it is configured, so a failing sysctl or link step
    // still leaves it for the destructor to delete.
    L.namespaces_.push_back(ns);
    if (!run({"ip", "netns", "exec", ns, "sysctl", "-qw", "net.ipv6.conf.all.disable_ipv6=1",
              "net.ipv6.conf.default.disable_ipv6=1", "net.ipv4.icmp_ratelimit=0"}) ||
        !run({"ip", "-n", ns, "link", "set", "lo", "up"})) {
      return std::string();
    }
    return ns;
  };
  if (makeNs("br").empty()) return nullptr;
  // STP is off and the forward delay is 0, so bridge ports forward as soon as they are up.
  if (!run({"ip", "-n", bridgeNs, "link", "add", bridge, "type", "bridge", "stp_state", "0", "forward_delay", "0"}) ||
      !run({"ip", "-n", bridgeNs, "link", "set", bridge, "up"})) {
    return nullptr;
  }
  // A station on the link: its namespace, its interface (a bridge port on the far end)
  // and its addresses.
  auto onLink = [&](const std::string& role, const std::vector<std::string>& hosts, TPeer& peer) {
    peer.Namespace = makeNs(role);
    if (peer.Namespace.empty()) return false;
    peer.Interface = ifStem + role;
    const std::string port = peer.Interface + "p";
    // peer.Interface goes into the station's namespace. Its other end (the name + "p") goes into
    // the bridge's namespace, where it is made a bridge port and brought up.
    if (!run({"ip", "link", "add", peer.Interface, "netns", peer.Namespace, "type", "veth", "peer", "name", port,
              "netns", bridgeNs}) ||
        !run({"ip", "-n", bridgeNs, "link", "set", port, "master", bridge}) ||
        !run({"ip", "-n", bridgeNs, "link", "set", port, "up"})) {
      return false;
    }
    for (const std::string& h : hosts) {
      if (!run({"ip", "-n", peer.Namespace, "addr", "add", std::string(kLink) + h + "/24", "dev", peer.Interface})) {
        return false;
      }
    }
    if (!run({"ip", "-n", peer.Namespace, "link", "set", peer.Interface, "up"})) return false;
    // The MAC is read back as ip shows it; NoMac ends Create with its own reason.
    peer.Mac = MacShownByIp(peer.Namespace, peer.Interface);
    if (peer.Mac == NoMac) {
      error = "no MAC address shown for " + peer.Interface;
      return false;
    }
    return true;
  };
  // s and r are filled as TPeer and then converted. S becomes a TLabStation with its address, and
  // R is kept only as its namespace name and its MAC on the link.
  TPeer s, r;
  // Stops at the first role that fails. P gets two addresses on one interface, so .10 and .11
  // share p_.Mac.
  if (!onLink("s", {"1"}, s) || !onLink("d", {"2"}, L.d_) || !onLink("p", {"10", "11"}, L.p_) ||
      !onLink("m", {"20"}, L.m_) || !onLink("e", {"30"}, L.e_) || !onLink("n", {"40"}, L.n_) ||
      !onLink("r", {"254"}, r)) {
    return nullptr;
  }
  L.s_ = {s.Namespace, s.Interface, Ip(std::string(kLink) + "1"), s.Mac};
  L.r_ = r.Namespace;
  L.routerMac_ = r.Mac;
  // The remote subnet: a veth pair from R to X.
  L.x_.Namespace = makeNs("x");
  if (L.x_.Namespace.empty()) return nullptr;
  L.x_.Interface = ifStem + "x";
  const std::string routerRemote = ifStem + "rx";
  if (!run({"ip", "link", "add", routerRemote, "netns", L.r_, "type", "veth", "peer", "name", L.x_.Interface, "netns",
            L.x_.Namespace}) ||
      !run({"ip", "-n", L.r_, "addr", "add", std::string(kRemote) + "1/24", "dev", routerRemote}) ||
      !run({"ip", "-n", L.r_, "link", "set", routerRemote, "up"}) ||
      !run({"ip", "-n", L.x_.Namespace, "addr", "add", std::string(kRemote) + "5/24", "dev", L.x_.Interface}) ||
      !run({"ip", "-n", L.x_.Namespace, "addr", "add", std::string(kRemote) + "6/24", "dev", L.x_.Interface}) ||
      !run({"ip", "-n", L.x_.Namespace, "link", "set", L.x_.Interface, "up"}) ||
      !run({"ip", "-n", L.x_.Namespace, "route", "add", "default", "via", std::string(kRemote) + "1"}) ||
      !run({"ip", "netns", "exec", L.r_, "sysctl", "-qw", "net.ipv4.ip_forward=1"}) ||
      !run({"ip", "-n", L.s_.Namespace, "route", "add", "default", "via", std::string(kLink) + "254"})) {
    return nullptr;
  }
  // Kernel ICMP echo where the ground truth has it, none on E and N.
  for (const TPeer* peer : {&L.d_, &L.p_, &L.m_, &L.x_}) {
    if (!run({"ip", "netns", "exec", peer->Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"})) {
      return nullptr;
    }
  }
  // With echo ignored, E and N give no ICMP answers, matching their PingEcho false in GroundTruth.
  for (const TPeer* peer : {&L.e_, &L.n_}) {
    if (!run({"ip", "netns", "exec", peer->Namespace, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=1"})) {
      return nullptr;
    }
  }
  // What S's programs read as their DNS server ("ip netns exec" puts it in place of
  // /etc/resolv.conf).
  L.resolvDir_ = "/etc/netns/" + L.s_.Namespace;
  std::error_code ec;
  fs::create_directories(L.resolvDir_, ec);
  WriteText(L.resolvDir_ + "/resolv.conf", std::string("nameserver ") + kLink + "2\n");
  return lab;
}

TScanLab::~TScanLab() {
  // Peers are stopped in reverse order of starting, each given 3000 as Stop's argument, before
  // their namespaces are touched.
  for (auto it = peers_.rbegin(); it != peers_.rend(); ++it) (*it)->Stop(3000);
  // Whatever a peer left running in the lab's namespaces (a forked helper) ends with it.
  for (const std::string& ns : namespaces_) {
    std::string pids;
    // The pids are read as integers until the text ends or a non-number comes, and non-positive
    // values are skipped; this runs only after the peers were stopped.
    RunProgram({"ip", "netns", "pids", ns}, &pids);
    std::istringstream in(pids);
    for (int pid = 0; in >> pid;) {
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  }
  // Namespaces are deleted only after their processes were killed; RunProgram's result is not
  // checked, so a failed delete does not stop the others.
  for (const std::string& ns : namespaces_) RunProgram({"ip", "netns", "del", ns});
  // Empty when Create stopped before setting it; then nothing is removed.
  if (!resolvDir_.empty()) {
    std::error_code ec;
    fs::remove_all(resolvDir_, ec);
  }
}

bool TScanLab::StartPeer(TLabProcess& process, const std::string& ns, const std::string& program,
                         const std::vector<std::string>& args, const std::string& name, std::string& error) {
  // Output goes to workDir_/name.out, the file that StartPeers reads back into its error messages;
  // on failure the error is prefixed with name.
  if (process.Start(ns, program, args, workDir_ + "/" + name + ".out", error)) return true;
  error = name + ": " + error;
  return false;
}

std::string TScanLab::NmbdConfig(const std::string& name, const std::string& netbiosName,
                                 const std::string& interfaceName) {
  // Each name gets its own folder under workDir_, holding all of nmbd's folders, made before the
  // config names them. create_directories without an error_code throws on failure. The path of
  // smb.conf is returned.
  const std::string dir = workDir_ + "/" + name;
  for (const char* sub : {"lock", "state", "cache", "private", "pid", "log", "ncalrpc", "socket"}) {
    fs::create_directories(dir + "/" + sub);
  }
  const std::string conf = dir + "/smb.conf";
  WriteText(conf,
            "[global]\n"
            "netbios name = " +
                netbiosName +
                "\n"
                "workgroup = CORVLAB\n"
                "interfaces = " +
                interfaceName +
                "\n"
                "bind interfaces only = yes\n"
                "lock directory = " +
                dir +
                "/lock\n"
                "state directory = " +
                dir +
                "/state\n"
                "cache directory = " +
                dir +
                "/cache\n"
                "private dir = " +
                dir +
                "/private\n"
                "pid directory = " +
                dir +
                "/pid\n"
                "ncalrpc dir = " +
                dir +
                "/ncalrpc\n"
                // The socket of unexpected packets is /run/samba/nmbd/unexpected for every
                // nmbd of the machine unless named: two servers starting at once (two labs
                // side by side) would take it from each other.
                "nmbd:socket dir = " +
                dir +
                "/socket\n"
                "log file = " +
                dir + "/log/nmbd.log\n");
  return conf;
}

bool TScanLab::StartPeers(std::string& error) {
  // Appends the new process to peers_ before it starts, so even one whose start fails is stopped
  // by the destructor. The reference stays valid as the vector grows, because the vector holds
  // pointers.
  auto peer = [&]() -> TLabProcess& { return *peers_.emplace_back(std::make_unique<TLabProcess>()); };
  // D: dnsmasq with the names of the hosts file and nothing else.
  const std::string hosts = workDir_ + "/lab-hosts";
  // .40 and remote .6 are left out of the hosts file, so they have no DNS name in GroundTruth.
  WriteText(hosts, std::string(kLink) + "1 scanner.corvlab\n" + kLink + "2 dns.corvlab\n" + kLink +
                       "10 pinger.corvlab\n" + kLink + "11 echo7.corvlab\n" + kLink + "20 mirrix.corvlab\n" + kLink +
                       "30 macecho.corvlab\n" + kLink + "254 router.corvlab\n" + kRemote + "5 remote5.corvlab\n");
  // --no-resolv and --no-hosts leave the added hosts file as the only source of names. The server
  // listens on .2 only and writes to dnsmasq.out.
  if (!StartPeer(peer(), d_.Namespace, kDnsmasq,
                 {"--no-daemon", "--no-resolv", "--no-hosts", "--addn-hosts=" + hosts, "--conf-file=/dev/null",
                  std::string("--listen-address=") + kLink + "2", "--bind-interfaces", "--user=root",
                  "--pid-file=" + workDir_ + "/dnsmasq.pid"},
                 "dnsmasq", error)) {
    return false;
  }
  // P .11 and X .5: socat sends every datagram on port 7 back to its sender.
  if (!StartPeer(peer(), p_.Namespace, kSocat, {std::string("UDP4-RECVFROM:7,bind=") + kLink + "11,fork", "PIPE"},
                 "socat-p", error) ||
      !StartPeer(peer(), x_.Namespace, kSocat, {std::string("UDP4-RECVFROM:7,bind=") + kRemote + "5,fork", "PIPE"},
                 "socat-x", error)) {
    return false;
  }
  const std::string bin = ProgramBinDir();
  // M: mirrix on 1720, dropping nothing.
  const std::string mirrixDir = workDir_ + "/mirrix";
  fs::create_directories(mirrixDir);
  // The INI, with CRLF lines, sets mirrix's UDP port to kUdpPort2 (1720), a drop percentage of 0
  // and a maximum delay of 0.
  WriteText(mirrixDir + "/MIRRIX.INI", "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=" + std::to_string(kUdpPort2) +
                                           "\r\nSpinEditDropPacketsPercentage=0\r\nSpinEditMaxEchoDelay=0\r\n");
  if (!StartPeer(peer(), m_.Namespace, bin + "/mirrix", {"--headless", "--program-dir", mirrixDir, "GO"}, "mirrix",
                 error)) {
    return false;
  }
  // M and N: nmbd, each with its own configuration and folders.
  for (const auto& [station, name, role] :
       {std::tuple{&m_, "MIRRIXPC", "nmbd-m"}, std::tuple{&n_, "NBONLY", "nmbd-n"}}) {
    // station->Interface is the station's own link interface, which the config binds nmbd to
    // alone.
    const std::string conf = NmbdConfig(role, name, station->Interface);
    if (!StartPeer(peer(), station->Namespace, kNmbd,
                   {"--foreground", "--no-process-group", "--debug-stdout", "--configfile=" + conf}, role, error)) {
      return false;
    }
  }
  // E: corv as a MAC-layer echo station.
  const std::string echoDir = workDir_ + "/echo";
  fs::create_directories(echoDir);
  if (!StartPeer(peer(), e_.Namespace, bin + "/corv",
                 {"--headless", "--program-dir", echoDir, "--adapter", e_.Interface, "ECHO"}, "corv-echo", error)) {
    return false;
  }

  // Each peer answers a real query before the scan starts.
  std::vector<uint8_t> reply;
  TProbeFrame query;
  // A PTR query for .20, sent from S to D. Any reply within 20000 ms passes; its content is not
  // checked.
  BuildDnsPtrQuery(query, s_.Mac, s_.Ip, d_.Mac, Ip(std::string(kLink) + "20"), DnsIp());
  if (!AskUdp(s_.Namespace, std::string(kLink) + "2", DnsServerPort, UdpPayload(query), reply, 20000)) {
    error = "dnsmasq does not answer: " + ReadText(workDir_ + "/dnsmasq.out");
    return false;
  }
  const std::string tagText = std::string(TestFrameTag) + " ready";
  const std::vector<uint8_t> tagged(tagText.begin(), tagText.end());
  for (const auto& [ip, port, name] : {std::tuple{std::string(kLink) + "11", kUdpPort1, "socat-p"},
                                       std::tuple{std::string(kRemote) + "5", kUdpPort1, "socat-x"},
                                       std::tuple{std::string(kLink) + "20", kUdpPort2, "mirrix"}}) {
    // The echo peers pass only when the reply equals the bytes sent: TestFrameTag followed by "
    // ready".
    if (!AskUdp(s_.Namespace, ip, port, tagged, reply, 20000) || reply != tagged) {
      error = std::string(name) + " does not echo: " + ReadText(workDir_ + "/" + name + ".out");
      return false;
    }
  }
  for (const auto& [ip, role] :
       {std::pair{std::string(kLink) + "20", "nmbd-m"}, std::pair{std::string(kLink) + "40", "nmbd-n"}}) {
    // query is rebuilt for each server as a node-status query with NoMac as the destination MAC,
    // and each server gets up to 30000 ms.
    BuildNbnsStatusQuery(query, s_.Mac, s_.Ip, NoMac, Ip(ip));
    if (!AskUdp(s_.Namespace, ip, NbnsPort, UdpPayload(query), reply, 30000)) {
      error = std::string(role) + " does not answer: " + ReadText(workDir_ + "/" + role + ".out");
      return false;
    }
  }
  // E is proved last, by a raw echo from S's interface to E's MAC.
  if (!AskMacEcho(s_, e_.Mac, 20000)) {
    error = "corv ECHO does not echo: " + ReadText(workDir_ + "/corv-echo.out");
    return false;
  }
  return true;
}

bool TScanLab::StartNmbdOnS(std::string& error) {
  // Same config builder as for M and N, with its own folder "nmbd-s", bound to S's interface.
  const std::string conf = NmbdConfig("nmbd-s", "SCANNERPC", s_.Interface);
  TLabProcess& nmbd = *peers_.emplace_back(std::make_unique<TLabProcess>());
  if (!StartPeer(nmbd, s_.Namespace, kNmbd,
                 {"--foreground", "--no-process-group", "--debug-stdout", "--configfile=" + conf}, "nmbd-s", error)) {
    return false;
  }
  TProbeFrame query;
  // S asks its own address, so the answer must come from within S.
  BuildNbnsStatusQuery(query, s_.Mac, s_.Ip, NoMac, s_.Ip);
  std::vector<uint8_t> reply;
  if (!AskUdp(s_.Namespace, IpToText(s_.Ip), NbnsPort, UdpPayload(query), reply, 30000)) {
    error = "nmbd on S does not answer: " + ReadText(workDir_ + "/nmbd-s.out");
    return false;
  }
  return true;
}

std::vector<TScanTruth> TScanLab::GroundTruth() const {
  // Eight rows in address order. N has only a NetBIOS name and no echo, .6 only ping, E only the
  // MAC-layer echo, and the two remote rows carry routerMac_.
  const std::string l = kLink;
  const std::string r = kRemote;
  // Address, MAC, DNS name, NetBIOS name, MacLayer, Ping, UDP 7, UDP 1720. Stations
  // behind the router show the router's MAC: their answers come from it.
  return {
      {l + "2", d_.Mac, "dns.corvlab", "", false, true, false, false},
      {l + "10", p_.Mac, "pinger.corvlab", "", false, true, false, false},
      {l + "11", p_.Mac, "echo7.corvlab", "", false, true, true, false},
      {l + "20", m_.Mac, "mirrix.corvlab", "MIRRIXPC", false, true, false, true},
      {l + "30", e_.Mac, "macecho.corvlab", "", true, false, false, false},
      {l + "40", n_.Mac, "", "NBONLY", false, false, false, false},
      {r + "5", routerMac_, "remote5.corvlab", "", false, true, true, false},
      {r + "6", routerMac_, "", "", false, true, false, false},
  };
}

long long TScanLab::SIcmpCounter(const std::string& name) const {
  std::string snmp;
  // Reads /proc/net/snmp inside S's namespace, so the counters are S's own; IcmpCounter picks the
  // named counter out of that text.
  RunProgram({"ip", "netns", "exec", s_.Namespace, "cat", "/proc/net/snmp"}, &snmp);
  return IcmpCounter(snmp, name);
}

}  // namespace corv::lab
