/*
 * Helpers for the namespace lab: running programs without a shell and capturing their output,
 * making and removing the two-station TLabNetwork, entering a namespace on one thread, reading
 * MACs and ICMP counters, and polling. Create runs `ip` in order: namespaces, then the veth pair,
 * then addresses and links. It records each namespace as soon as it exists, so a failed lab's
 * destructor deletes them. RemoveStaleNamespaces relies on the "corvlab-<pid>-..." naming to find
 * namespaces whose process is gone.
 */
#include "lab_net.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

// Passed to posix_spawnp so that spawned programs inherit this process's environment.
extern char** environ;

namespace corv::lab {

namespace {

// Numbers the two-station labs of this process for their names and subnets.
std::atomic<int> g_counter{0};

// The second octet is 200..249 and the third is the subnet's low byte. For example, subnet 300
// gives 10.201.44.host.
TIpAddress LabIp(int subnet, uint8_t host) {
  return {{10, static_cast<uint8_t>(200 + (subnet >> 8) % 50), static_cast<uint8_t>(subnet & 0xFF), host}};
}

}  // namespace

std::string LabNamespacePrefix() {
  return "corvlab-";
}

void RemoveStaleNamespaces() {
  std::string list;
  if (RunProgram({"ip", "netns", "list"}, &list) != 0) return;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // The first word of the line is the name. Only names that start with the lab prefix are
    // considered.
    if (name.rfind(LabNamespacePrefix(), 0) != 0) continue;
    const std::string rest = name.substr(LabNamespacePrefix().size());
    const auto dash = rest.find('-');
    if (dash == std::string::npos) continue;
    // For "corvlab-1234-0-a" the rest is "1234-0-a", so the pid is 1234. Bridge labs
    // ("corvlab-1234-b0-br") parse the same way.
    const int pid = std::atoi(rest.substr(0, dash).c_str());
    if (pid <= 0 || pid == getpid()) continue;
    // Signal 0 only tests the pid. Only ESRCH (no such process) removes the namespace; a live
    // process or EPERM keeps it.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
      RunProgram({"ip", "netns", "del", name});
      // A lab may have given the namespace files of its own (a resolv.conf).
      RunProgram({"rm", "-rf", "/etc/netns/" + name});
    }
  }
}

bool IsRoot() {
  return geteuid() == 0;
}

std::string SkipReason() {
  return "needs root: the lab makes network namespaces and veth pairs and captures on them";
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  int pipeFds[2];
  // Both ends are close-on-exec, so the child keeps only the copies duplicated onto its
  // descriptors 1 and 2.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never see end of file. All output is read
  // before waiting, so a child that fills the pipe cannot block.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  if (output != nullptr) *output = text;
  // On a failed spawn the (empty) output is still handed back and -1 returned.
  if (spawned != 0) return -1;
  int status = 0;
  // Retries waitpid on EINTR. Death by a signal yields -1, like a program that could not run.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<TLabNetwork> TLabNetwork::Create(std::string& error) {
  // Stale namespaces are cleared only while no two-station lab of this process has been made yet.
  if (g_counter.load() == 0) RemoveStaleNamespaces();
  const int n = g_counter.fetch_add(1);
  const int pid = getpid();
  std::unique_ptr<TLabNetwork> lab(new TLabNetwork);
  const std::string stem = LabNamespacePrefix() + std::to_string(pid) + "-" + std::to_string(n);
  lab->a_.Namespace = stem + "-a";
  lab->b_.Namespace = stem + "-b";
  // Interface names have at most 15 characters.
  const std::string ifStem = "cv" + std::to_string(pid % 100000) + "x" + std::to_string(n % 1000);
  lab->a_.Interface = ifStem + "a";
  lab->b_.Interface = ifStem + "b";
  // Multiplier 7 here and 11 in the bridge lab spread the subnets of the two kinds of lab
  // differently.
  const int subnet = (pid * 7 + n) % 12800;
  lab->a_.Ip = LabIp(subnet, 1);
  lab->b_.Ip = LabIp(subnet, 2);

  auto run = [&](const std::vector<std::string>& argv) {
    std::string out;
    if (RunProgram(argv, &out) == 0) return true;
    error = "";
    for (const std::string& a : argv) error += a + " ";
    error += ": " + out;
    return false;
  };
  for (const TLabStation* s : {&lab->a_, &lab->b_}) {
    if (!run({"ip", "netns", "add", s->Namespace})) return nullptr;
    lab->namespaces_.push_back(s->Namespace);
    if (!run({"ip", "netns", "exec", s->Namespace, "sysctl", "-qw", "net.ipv6.conf.all.disable_ipv6=1",
              "net.ipv6.conf.default.disable_ipv6=1"})) {
      return nullptr;
    }
  }
  // One command makes the pair with each end placed directly in its station's namespace.
  if (!run({"ip", "link", "add", lab->a_.Interface, "netns", lab->a_.Namespace, "type", "veth", "peer", "name",
            lab->b_.Interface, "netns", lab->b_.Namespace})) {
    return nullptr;
  }
  for (TLabStation* s : {&lab->a_, &lab->b_}) {
    if (!run({"ip", "-n", s->Namespace, "addr", "add", IpToText(s->Ip) + "/24", "dev", s->Interface}) ||
        !run({"ip", "-n", s->Namespace, "link", "set", s->Interface, "up"}) ||
        !run({"ip", "-n", s->Namespace, "link", "set", "lo", "up"})) {
      return nullptr;
    }
    // Unlike in the bridge lab, an unreadable MAC is not an error here; Mac is then NoMac.
    s->Mac = MacShownByIp(s->Namespace, s->Interface);
  }
  return lab;
}

TLabNetwork::~TLabNetwork() {
  for (const std::string& ns : namespaces_) RunProgram({"ip", "netns", "del", ns});
}

bool TLabNetwork::Ip(const TLabStation& station, const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> argv{"ip", "-n", station.Namespace};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, output) == 0;
}

TNetnsScope::TNetnsScope(const std::string& name) {
  // thread-self names the calling thread's own namespace, which the destructor returns to.
  saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int target = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  // ok_ is set only when both files opened and setns succeeded; otherwise the thread stays where
  // it was.
  if (saved_ >= 0 && target >= 0) ok_ = setns(target, CLONE_NEWNET) == 0;
  if (target >= 0) close(target);
}

TNetnsScope::~TNetnsScope() {
  if (saved_ < 0) return;
  // The thread returns only if it had entered; the saved descriptor is closed in either case.
  if (ok_) setns(saved_, CLONE_NEWNET);
  close(saved_);
}

std::thread StartInNamespace(const std::string& name, std::function<void()> fn) {
  // The name is copied and fn moved into the thread. When the namespace cannot be entered, the
  // thread ends without running fn.
  return std::thread([name, fn = std::move(fn)] {
    TNetnsScope scope(name);
    if (scope.Ok()) fn();
  });
}

TMacAddress MacShownByIp(const std::string& ns, const std::string& interfaceName) {
  std::string out;
  if (RunProgram({"ip", "-n", ns, "-o", "link", "show", "dev", interfaceName}, &out) != 0) return NoMac;
  const auto at = out.find("link/ether ");
  if (at == std::string::npos) return NoMac;
  // 11 is the length of "link/ether ", and 17 characters hold "aa:bb:cc:dd:ee:ff"; the colons are
  // removed before parsing.
  std::string hex = out.substr(at + 11, 17);
  hex.erase(std::remove(hex.begin(), hex.end(), ':'), hex.end());
  return TextToMac(hex).mac;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so one that already holds returns true even with
  // a timeout of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

long long IcmpCounter(const std::string& snmp, const std::string& name) {
  // A header line "Icmp: InMsgs ...", then the values line.
  std::istringstream in(snmp);
  std::string names, values;
  // /proc/net/snmp gives each protocol a header line followed by a values line, so lines are read
  // in pairs. "IcmpMsg:" does not match the "Icmp:" prefix.
  while (std::getline(in, names) && std::getline(in, values)) {
    if (names.rfind("Icmp:", 0) != 0) continue;
    std::istringstream n(names), v(values);
    std::string key, value;
    // Both lines start with "Icmp:", so names and values stay in step. For example, "Icmp: InMsgs
    // InErrors" over "Icmp: 5 0" gives 0 for InErrors.
    while (n >> key && v >> value) {
      if (key == name) return std::stoll(value);
    }
  }
  return -1;
}

}  // namespace corv::lab
