#include "support/pg/pg_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "support/run_program.h"

namespace corv::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStartSeconds = 30;
// The template's server listens on its socket file only; the number just names the file.
constexpr int kTemplatePort = 5432;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Tail(const std::string& text, std::size_t lines) {
  std::size_t at = text.size();
  if (at > 0 && text[at - 1] == '\n') --at;
  for (std::size_t n = 0; n < lines && at > 0; ++n) {
    at = text.rfind('\n', at - 1);
    if (at == std::string::npos) return text;
  }
  return at == 0 ? text : text.substr(at + 1);
}

// The newest Debian server programs: /usr/lib/postgresql/<version>/bin.
std::string BinDir() {
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::string bin = entry.path().string() + "/bin";
    if (access((bin + "/initdb").c_str(), X_OK) != 0 || access((bin + "/postgres").c_str(), X_OK) != 0) continue;
    const int version = std::stoi(name);
    if (version > bestVersion) {
      bestVersion = version;
      best = bin;
    }
  }
  return best;
}

// Whom the server programs run as: as root, nobody/nogroup (initdb and postgres refuse
// to run as root); otherwise the caller itself (Switch false).
struct RunAs {
  bool Switch = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

bool ServerUser(RunAs& as, std::string& error) {
  as = {};
  if (geteuid() != 0) return true;
  const passwd* user = getpwnam("nobody");
  const group* grp = getgrnam("nogroup");
  if (user == nullptr || grp == nullptr) {
    error = "running as root, and there is no user nobody or group nogroup to run the PostgreSQL server as";
    return false;
  }
  as.Switch = true;
  as.Uid = user->pw_uid;
  as.Gid = grp->gr_gid;
  return true;
}

bool GiveTo(const RunAs& as, const std::string& path) {
  return !as.Switch || chown(path.c_str(), as.Uid, as.Gid) == 0;
}

// A fresh folder /tmp/corv-pg-XXXXXX (short: the server's socket file goes in it, and
// socket paths are limited to 107 bytes), owned by the server's user.
bool MakeFolder(const std::string& prefix, const RunAs& as, std::string& folder, std::string& error) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
    return false;
  }
  folder = pattern;
  if (!GiveTo(as, folder)) {
    error = "cannot hand " + folder + " to the user nobody: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Starts argv[0] (an absolute path) with a small fixed environment, standard input from
// /dev/null, standard output and error appended to logPath, as the server's user, in the
// network namespace netns (empty: the caller's). Only system calls run between fork and
// exec: the test process may have threads. The child gets SIGINT (a fast shutdown for a
// postmaster) when the thread that started it ends, so that a test program that dies
// leaves no server behind. -1 with error when it could not be started.
int Spawn(const std::vector<std::string>& argv, const std::string& logPath, const std::string& netns, const RunAs& as,
          std::string& error) {
  const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int nsFd = netns.empty() ? -1 : open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  auto closeAll = [&] {
    for (int fd : {logFd, nullFd, nsFd}) {
      if (fd >= 0) close(fd);
    }
  };
  if (logFd < 0 || nullFd < 0 || (!netns.empty() && nsFd < 0)) {
    error = logFd < 0    ? "cannot open " + logPath
            : nullFd < 0 ? std::string("cannot open /dev/null")
                         : "no network namespace " + netns + " (/run/netns/" + netns + ")";
    closeAll();
    return -1;
  }
  GiveTo(as, logPath);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  static const char* const kEnv[] = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TZ=UTC", nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) signal(sig, SIG_DFL);
    if (nsFd >= 0 && setns(nsFd, CLONE_NEWNET) != 0) _exit(126);
    if (dup2(nullFd, 0) < 0 || dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0) _exit(126);
    syscall(SYS_close_range, 3U, ~0U, 0U);
    // Raw system calls: they change this (single) thread only, with nothing of the C
    // library's bookkeeping for the parent's threads in the way.
    if (as.Switch && (syscall(SYS_setgroups, 0, nullptr) != 0 || syscall(SYS_setgid, as.Gid) != 0 ||
                      syscall(SYS_setuid, as.Uid) != 0)) {
      _exit(126);
    }
    // After the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGINT);
    if (getppid() != parent) _exit(126);
    execve(args[0], args.data(), const_cast<char* const*>(kEnv));
    _exit(127);
  }
  closeAll();
  if (pid < 0) {
    error = "cannot fork: " + std::string(std::strerror(errno));
    return -1;
  }
  return pid;
}

// Runs a program of the server to its end; its output goes to logPath.
bool RunToEnd(const std::vector<std::string>& argv, const std::string& logPath, const RunAs& as, std::string& error) {
  const int pid = Spawn(argv, logPath, "", as, error);
  if (pid < 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = argv[0] + " failed:\n" + Tail(Slurp(logPath), 20);
    return false;
  }
  return true;
}

// Runs fn on a thread of its own that has entered the network namespace netns (empty:
// on the calling thread, in its own namespace).
bool InNetns(const std::string& netns, const std::function<void()>& fn, std::string& error) {
  if (netns.empty()) {
    fn();
    return true;
  }
  bool ok = false;
  std::thread worker([&] {
    const int fd = open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
      error = "cannot enter the network namespace " + netns + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
      return;
    }
    close(fd);
    fn();
    ok = true;
  });
  worker.join();
  return ok;
}

// A TCP port that is free on address now: bound with port 0, read back, released.
int FreePort(const std::string& address, std::string& error) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof *v6;
  } else {
    error = "not an IP address: " + address;
    return 0;
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) == 0) {
    port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  } else {
    error = "cannot bind a TCP socket on " + address + ": " + std::strerror(errno);
  }
  if (fd >= 0) close(fd);
  return port;
}

// postmaster.pid, as the server keeps it: its first line is the postmaster's process,
// the seventh the key and id of its System V shared memory segment, the eighth its state.
std::vector<std::string> PidFile(const std::string& dataDir) {
  return Lines(Slurp(dataDir + "/postmaster.pid"));
}

bool PidFileSaysReady(const std::string& dataDir, int pid) {
  const std::vector<std::string> lines = PidFile(dataDir);
  return lines.size() >= 8 && lines[0] == std::to_string(pid) && lines[7].rfind("ready", 0) == 0;
}

// The id of the shared memory segment a (possibly dead) server left, -1 when none.
int SharedMemoryId(const std::string& dataDir, unsigned long* keyOut = nullptr) {
  const std::vector<std::string> lines = PidFile(dataDir);
  if (lines.size() < 7) return -1;
  std::istringstream in(lines[6]);
  unsigned long key = 0, id = 0;
  if (!(in >> key >> id)) return -1;
  if (keyOut != nullptr) *keyOut = key;
  return static_cast<int>(id);
}

// Waits (at most seconds) until no process of a killed server holds its shared memory:
// its children end once they notice that the postmaster died. A new postmaster refuses
// to start on the data while they run.
bool WaitSharedMemoryFree(const std::string& dataDir, int seconds) {
  const int id = SharedMemoryId(dataDir);
  if (id < 0) return true;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    shmid_ds ds{};
    if (shmctl(id, IPC_STAT, &ds) != 0 || ds.shm_nattch == 0) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<std::string> ServerArgv(const std::string& bin, const std::string& dataDir, const std::string& listen,
                                    int port, const std::string& socketDir) {
  return {bin + "/postgres", "-D", dataDir, "-c", "listen_addresses=" + listen, "-c", "port=" + std::to_string(port),
          "-c", "unix_socket_directories=" + socketDir,
          // Throw-away data: nothing is flushed to disk. Commits still write their WAL
          // before they return (synchronous_commit stays on), so a committed row
          // survives a killed server, as it does on a real one.
          "-c", "fsync=off", "-c", "full_page_writes=off", "-c", "shared_buffers=16MB", "-c", "max_connections=40"};
}

bool Exec(PGconn* conn, const std::string& sql, std::string& error) {
  PGresult* result = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) error = sql + ": " + PQresultErrorMessage(result);
  PQclear(result);
  return ok;
}

// Connects with conninfo and runs the statements one by one.
bool ExecAll(const std::string& conninfo, const std::vector<std::string>& statements, std::string& error) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    error = "cannot connect (" + conninfo + "): " + PQerrorMessage(conn.get());
    return false;
  }
  for (const std::string& sql : statements) {
    if (!Exec(conn.get(), sql, error)) return false;
  }
  return true;
}

std::string SocketConninfo(const std::string& socketDir, int port, const std::string& dbname) {
  return "host=" + socketDir + " port=" + std::to_string(port) + " dbname=" + dbname +
         " user=postgres connect_timeout=5";
}

// The cluster every server of this test process copies: initdb once (it takes a second
// or two), the role "corv" and its database "corv" made once.
class Template {
 public:
  static Template& Get() {
    static Template instance;
    return instance;
  }
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;
  ~Template() {
    if (!folder_.empty()) {
      std::error_code ec;
      fs::remove_all(folder_, ec);
    }
  }
  // The data folder to copy; "" with error when the template could not be made.
  std::string DataDir(std::string& error) {
    if (!tried_) {
      tried_ = true;
      if (!Make()) {
        error_ = "cannot prepare a PostgreSQL cluster: " + error_;
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
        folder_.clear();
      }
    }
    error = error_;
    return error_.empty() ? folder_ + "/data" : "";
  }

 private:
  Template() = default;

  bool Make() {
    RunAs as;
    const std::string bin = BinDir();
    if (bin.empty()) {
      error_ = "no server programs";
      return false;
    }
    if (!ServerUser(as, error_) || !MakeFolder("corv-pg-tpl-", as, folder_, error_)) return false;
    const std::string data = folder_ + "/data";
    const std::string log = folder_ + "/initdb.log";
    if (!RunToEnd(
            {bin + "/initdb", "-U", "postgres", "-D", data, "--no-sync", "-E", "UTF8", "--locale=C", "--auth=trust"},
            log, as, error_)) {
      return false;
    }
    // Its server is reached through its socket file only, for the two statements.
    if (!WriteFile(data + "/pg_hba.conf", "local all all trust\n") || !GiveTo(as, data + "/pg_hba.conf")) {
      error_ = "cannot write " + data + "/pg_hba.conf";
      return false;
    }
    const int pid = Spawn(ServerArgv(bin, data, "", kTemplatePort, folder_), log, "", as, error_);
    if (pid < 0) return false;
    bool ok = false;
    const auto deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
    while (Clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
      if (PidFileSaysReady(data, pid)) {
        ok = ExecAll(SocketConninfo(folder_, kTemplatePort, "postgres"),
                     {"CREATE ROLE corv LOGIN", "CREATE DATABASE corv OWNER corv"}, error_);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ok && error_.empty()) error_ = "its server did not come up:\n" + Tail(Slurp(log), 20);
    kill(pid, SIGINT);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (ok) error_ = "its server did not shut down cleanly:\n" + Tail(Slurp(log), 20);
      ok = false;
    }
    return ok;
  }

  bool tried_ = false;
  std::string folder_;
  std::string error_;
};

}  // namespace

std::string PgTestServer::Unavailable() {
  if (BinDir().empty()) {
    return "no PostgreSQL server programs (initdb, postgres) in /usr/lib/postgresql/<version>/bin: install Debian's "
           "postgresql package (scripts/install-deps.sh)";
  }
  RunAs as;
  std::string error;
  if (!ServerUser(as, error)) return error;
  return "";
}

PgTestServer::~PgTestServer() {
  Cleanup();
}

bool PgTestServer::Fail(const std::string& why) {
  error_ = why;
  const std::string log = Log();
  if (!log.empty()) error_ += "\n--- server log, last lines ---\n" + Tail(log, 25);
  return false;
}

std::string PgTestServer::Log() const {
  return folder_.empty() ? "" : Slurp(folder_ + "/server.log");
}

bool PgTestServer::Start(const PgServerOptions& options) {
  Cleanup();
  error_.clear();
  options_ = options;
  port_ = 0;
  std::string error;
  const std::string unavailable = Unavailable();
  if (!unavailable.empty()) return Fail(unavailable);
  const std::string templateData = Template::Get().DataDir(error);
  if (templateData.empty()) return Fail(error);
  RunAs as;
  if (!ServerUser(as, error) || !MakeFolder("corv-pg-", as, folder_, error)) return Fail(error);
  std::string out;
  if (!RunForOutput({"cp", "-a", templateData, folder_ + "/data"}, out)) {
    return Fail("cannot copy " + templateData + " to " + folder_ + "/data");
  }
  const std::string hba = folder_ + "/data/pg_hba.conf";
  const std::string corvMethod = options.Password.empty() ? "trust" : "scram-sha-256";
  if (!WriteFile(hba,
                 "local all all trust\n"
                 "host all postgres 0.0.0.0/0 trust\n"
                 "host all postgres ::/0 trust\n"
                 "host all corv 0.0.0.0/0 " +
                     corvMethod + "\nhost all corv ::/0 " + corvMethod + "\n") ||
      !GiveTo(as, hba)) {
    return Fail("cannot write " + hba);
  }
  // A port chosen here can be taken by someone else before the server binds it: then
  // another one is tried.
  const int attempts = options.Port == 0 ? 3 : 1;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    port_ = options.Port;
    if (port_ == 0 && !InNetns(
                          options.Netns, [&] { port_ = FreePort(options.ListenAddress, error); }, error)) {
      return Fail(error);
    }
    if (port_ == 0) return Fail(error);
    const std::size_t logBefore = Log().size();
    if (Launch() && WaitReady()) break;
    const std::string newLog = Log().substr(std::min(logBefore, Log().size()));
    const bool bindFailed = newLog.find("could not bind") != std::string::npos ||
                            newLog.find("could not create any TCP/IP sockets") != std::string::npos;
    if (!bindFailed || attempt == attempts) return false;
  }
  if (!options.Password.empty()) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(SocketConninfo(folder_, port_, "postgres").c_str()),
                                                      &PQfinish);
    char* literal = PQescapeLiteral(conn.get(), options.Password.c_str(), options.Password.size());
    const bool ok = literal != nullptr && Exec(conn.get(), "ALTER ROLE corv PASSWORD " + std::string(literal), error);
    if (literal != nullptr) PQfreemem(literal);
    if (!ok) return Fail("cannot set the password of corv: " + (error.empty() ? PQerrorMessage(conn.get()) : error));
  }
  error_.clear();  // of an attempt on a port that was taken
  return true;
}

bool PgTestServer::Launch() {
  RunAs as;
  std::string error;
  if (!ServerUser(as, error)) return Fail(error);
  const std::string bin = BinDir();
  pid_ = Spawn(ServerArgv(bin, folder_ + "/data", options_.ListenAddress, port_, folder_), folder_ + "/server.log",
               options_.Netns, as, error);
  if (pid_ < 0) return Fail(error);
  return true;
}

bool PgTestServer::WaitReady() {
  const std::string data = folder_ + "/data";
  const std::string ping = "host=" + options_.ListenAddress + " port=" + std::to_string(port_) +
                           " dbname=postgres user=postgres connect_timeout=2";
  const auto deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return Fail(WIFEXITED(status) && WEXITSTATUS(status) == 126
                      ? "the server could not be started (network namespace, user or file descriptors)"
                      : "the server ended while starting");
    }
    // The state in postmaster.pid is ours alone (a server of someone else that happened
    // to answer on the port has not written it); the ping shows the address reachable.
    if (PidFileSaysReady(data, pid_)) {
      PGPing answer = PQPING_NO_RESPONSE;
      std::string error;
      if (!InNetns(
              options_.Netns, [&] { answer = PQping(ping.c_str()); }, error))
        return Fail(error);
      if (answer == PQPING_OK) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Fail("the server did not accept connections within " + std::to_string(kStartSeconds) + " s");
  const std::string why = error_;
  StopWithin(5);
  error_ = why;
  return false;
}

bool PgTestServer::StopWithin(int seconds) {
  if (pid_ < 0) return true;
  kill(pid_, SIGINT);
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      Kill();
      return Fail("the server did not stop within " + std::to_string(seconds) + " s; it was killed");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail("the server did not shut down cleanly");
  return true;
}

bool PgTestServer::Stop() {
  error_.clear();
  return StopWithin(kStartSeconds);
}

void PgTestServer::Kill() {
  error_.clear();
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  if (!WaitSharedMemoryFree(folder_ + "/data", 10)) Fail("the killed server's processes did not end within 10 s");
}

bool PgTestServer::Restart() {
  error_.clear();
  if (folder_.empty()) return Fail("the server was never started");
  if (Running() && !Stop()) return false;
  if (pid_ >= 0) {  // it ended by itself
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!WaitSharedMemoryFree(folder_ + "/data", 10)) return Fail("processes of the old server still run");
  return Launch() && WaitReady();
}

bool PgTestServer::Running() const {
  if (pid_ < 0) return false;
  siginfo_t info{};
  // Looks without reaping: a postmaster that ended stays a zombie until Stop or Kill.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::string PgTestServer::ConnectionString() const {
  return "host=" + options_.ListenAddress + " port=" + std::to_string(port_) +
         " dbname=corv user=corv connect_timeout=5";
}

bool PgTestServer::Query(const std::string& sql, std::vector<std::vector<std::string>>& rows,
                         std::string& error) const {
  rows.clear();
  error.clear();
  const std::string conninfo = "host=" + options_.ListenAddress + " port=" + std::to_string(port_) +
                               " dbname=corv user=postgres connect_timeout=5";
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    error = "cannot connect (" + conninfo + "): " + PQerrorMessage(conn.get());
    return false;
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    error = PQresultErrorMessage(result.get());
    if (error.empty()) error = PQerrorMessage(conn.get());
    return false;
  }
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < PQnfields(result.get()); ++c) {
      row.emplace_back(PQgetisnull(result.get(), r, c) ? "<NULL>" : PQgetvalue(result.get(), r, c));
    }
    rows.push_back(std::move(row));
  }
  return true;
}

void PgTestServer::Cleanup() {
  if (pid_ >= 0) StopWithin(10);
  if (folder_.empty()) return;
  // A killed server leaves its shared memory segment behind; its next start would
  // have removed it.
  unsigned long key = 0;
  const int id = SharedMemoryId(folder_ + "/data", &key);
  shmid_ds ds{};
  if (id >= 0 && shmctl(id, IPC_STAT, &ds) == 0 && static_cast<unsigned long>(ds.shm_perm.__key) == key &&
      ds.shm_nattch == 0) {
    shmctl(id, IPC_RMID, nullptr);
  }
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

}  // namespace corv::testing
