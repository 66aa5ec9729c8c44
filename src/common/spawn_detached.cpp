#include "common/spawn_detached.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace corv {

namespace {

std::string Reason(int code) {
  return std::generic_category().message(code);
}

// The path a name resolves to, or the errno an exec of it would give.
std::string Resolve(const std::string& name, int& code) {
  code = 0;
  if (name.empty()) {
    code = ENOENT;
    return {};
  }
  if (name.find('/') != std::string::npos) return name;
  const char* env = std::getenv("PATH");
  // The C library's own search list when PATH is not set at all.
  const std::string list = env != nullptr ? env : "/bin:/usr/bin";
  code = ENOENT;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = list.find(':', start);
    std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (::access(candidate.c_str(), X_OK) == 0) {
        code = 0;
        return candidate;
      }
      code = EACCES;  // as an exec that found only files it may not run
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

// Opens a redirection file (or /dev/null) as a descriptor above the standard three, so
// that moving it onto 0, 1 or 2 in the child always makes a new descriptor.
int OpenRedirection(const std::string& path, bool output, std::string& error) {
  const std::string file = path.empty() ? std::string("/dev/null") : path;
  const int flags = output ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
  int fd;
  do {
    fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = file + ": " + Reason(errno);
    return -1;
  }
  if (fd < 3) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int code = errno;
    ::close(fd);
    if (high < 0) {
      error = file + ": " + Reason(code);
      return -1;
    }
    fd = high;
  }
  return fd;
}

// What the child reports through the pipe when it cannot go on.
enum Stage : int { kFork = 1, kSession, kChdir, kRedirect, kExec };
struct Failure {
  int Stage;
  int Code;
};

// Child side: only async-signal-safe calls from here on.
[[noreturn]] void Fail(int pipeFd, int stage, int code) {
  const Failure f{stage, code};
  ssize_t n;
  do {
    n = ::write(pipeFd, &f, sizeof f);
  } while (n < 0 && errno == EINTR);
  ::_exit(127);
}

[[noreturn]] void RunGrandchild(const char* path, char* const* argv, const char* dir, int in, int out, int pipeFd,
                                int maxFd) {
  // A new session: no controlling terminal, so the terminal's signals stay with us.
  if (::setsid() < 0) Fail(pipeFd, kSession, errno);
  // The program starts with the signals as a fresh process has them, whatever this
  // program blocks or ignores for itself.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (dir != nullptr && ::chdir(dir) != 0) Fail(pipeFd, kChdir, errno);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) Fail(pipeFd, kRedirect, errno);
  // Nothing of ours beyond the standard three goes with the program (a capture socket,
  // a log file that a library opened without close-on-exec).
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < maxFd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::execve(path, argv, environ);
  Fail(pipeFd, kExec, errno);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  int code = 0;
  return Resolve(name, code);
}

bool SpawnDetached(const SpawnRequest& request, std::string& error) {
  error.clear();
  if (request.Argv.empty() || request.Argv[0].empty()) {
    error = "No program given to start.";
    return false;
  }
  const std::string& program = request.Argv[0];
  int code = 0;
  const std::string path = Resolve(program, code);
  if (path.empty()) {
    error = program + ": " + Reason(code);
    return false;
  }

  // Everything the child needs is made here: after the fork it may not allocate.
  const int in = OpenRedirection(request.StdinPath, false, error);
  if (in < 0) return false;
  const int out = OpenRedirection(request.OutputPath, true, error);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char*> argv;
  argv.reserve(request.Argv.size() + 1);
  for (const std::string& a : request.Argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* dir = request.WorkingDir.empty() ? nullptr : request.WorkingDir.c_str();
  const long openMax = ::sysconf(_SC_OPEN_MAX);
  const int maxFd = static_cast<int>(std::clamp(openMax, 256L, 65536L));

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = "Cannot start " + program + ": " + Reason(errno);
    ::close(in);
    ::close(out);
    return false;
  }

  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(pipeFds[0]);
    const pid_t grandchild = ::fork();
    if (grandchild < 0) Fail(pipeFds[1], kFork, errno);
    if (grandchild > 0) ::_exit(0);
    RunGrandchild(path.c_str(), argv.data(), dir, in, out, pipeFds[1], maxFd);
  }
  const int forkError = middle < 0 ? errno : 0;
  ::close(pipeFds[1]);
  ::close(in);
  ::close(out);
  if (middle < 0) {
    ::close(pipeFds[0]);
    error = "Cannot start " + program + ": " + Reason(forkError);
    return false;
  }
  // The child in between ends at once; reaping it leaves the program to init (or to
  // the nearest subreaper), which reaps it in turn.
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }

  // The pipe closes without a word when the exec succeeded.
  Failure failure{};
  std::size_t got = 0;
  while (got < sizeof failure) {
    const ssize_t n = ::read(pipeFds[0], reinterpret_cast<char*>(&failure) + got, sizeof failure - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(pipeFds[0]);
  if (got < sizeof failure) return true;

  switch (failure.Stage) {
    case kChdir: error = request.WorkingDir + ": " + Reason(failure.Code); break;
    case kExec: error = program + ": " + Reason(failure.Code); break;
    default: error = "Cannot start " + program + ": " + Reason(failure.Code); break;
  }
  return false;
}

}  // namespace corv
