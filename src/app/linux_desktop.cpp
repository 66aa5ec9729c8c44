/*
 * Implements the desktop port with child processes started by posix_spawnp. Spawn starts a program
 * with stdin from /dev/null and, if asked, its stdout in a pipe; RunAndWait waits for it against a
 * deadline while draining that pipe; Start leaves it running with a detached reaper thread. The
 * default handler for a MIME type comes from asking xdg-mime for a desktop entry name, finding
 * that file in the XDG data folders and splitting its Exec line with DesktopEntryCommand.
 */
#include "app/linux_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <algorithm>
#include <thread>

#include "common/file_routines.h"
#include "common/text.h"

extern char** environ;

namespace corv {

namespace {

// The pointers point into args, so the result is usable only while args lives; the trailing null
// ends argv as exec expects.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> out;
  for (const std::string& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Starts argv with stdin from /dev/null; stdout into a pipe when wanted. Returns the pid
// or -errno.
pid_t Spawn(const std::vector<std::string>& args, int* outFd) {
  // An empty argument list is reported like a missing program.
  if (args.empty()) return -ENOENT;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipeFds[2] = {-1, -1};
  if (outFd) {
    // Both ends are close-on-exec; only the copy made on fd 1 reaches the child, so the read end
    // sees end of file once the child's stdout is closed.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -errno;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  }
  std::vector<char*> argv = Argv(args);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (outFd) {
    // The parent closes its write end in every case; otherwise reading would never see end of
    // file.
    close(pipeFds[1]);
    if (rc != 0) {
      close(pipeFds[0]);
    } else {
      *outFd = pipeFds[0];
    }
  }
  // posix_spawnp returns an error number instead of setting errno, hence -rc.
  return rc == 0 ? pid : -rc;
}

int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Monotonic, so a clock change cannot move a deadline; e.g. 5 s and 250000000 ns give 5250 ms.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The user data folder ($XDG_DATA_HOME, else ~/.local/share) comes first, then each entry of
// $XDG_DATA_DIRS, each with applications/ appended.
std::vector<std::string> SearchDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) {
    dirs.push_back(std::string(dataHome) + "/applications/");
  } else if (home && *home) {
    dirs.push_back(std::string(home) + "/.local/share/applications/");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Splits on ':' and skips empty parts; "/a::/b" yields /a/applications/ and /b/applications/.
  while (start <= list.size()) {
    const std::size_t colon = list.find(':', start);
    const std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) dirs.push_back(dir + "/applications/");
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}

// The command of the desktop's default handler for a MIME type.
std::vector<std::string> DefaultHandler(const std::string& mimeType) {
  std::string entry;
  if (RunAndWait({"xdg-mime", "query", "default", mimeType}, 3000, &entry) != 0) return {};
  entry = Trim(entry);
  // A name with a slash is refused, so the lookup stays inside the search folders.
  if (entry.empty() || entry.find('/') != std::string::npos) return {};
  for (const std::string& dir : SearchDirs()) {
    const std::string text = ReadWholeFile(dir + entry);
    // The first folder holding a non-empty file wins, even when its Exec line yields no command.
    if (!text.empty()) return DesktopEntryCommand(text);
  }
  return {};
}

bool IsExecutable(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

}  // namespace

int RunAndWait(const std::vector<std::string>& argv, int timeoutMs, std::string* output) {
  int fd = -1;
  const pid_t pid = Spawn(argv, output ? &fd : nullptr);
  if (pid < 0) return pid;
  // Each poll waits at most 50 ms, so waitpid is checked between reads.
  const int64_t deadline = NowMs() + timeoutMs;
  int status = 0;
  for (;;) {
    if (fd >= 0) {
      struct pollfd p {
        fd, POLLIN, 0
      };
      const int64_t left = deadline - NowMs();
      // A readable pipe that reads 0 or fails is closed; from then on the loop only waits for the
      // process.
      if (left > 0 && poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 50))) > 0) {
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
          output->append(buf, static_cast<std::size_t>(n));
          continue;
        }
        close(fd);
        fd = -1;
      }
    }
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (NowMs() >= deadline) {
      if (fd >= 0) close(fd);
      return -ETIMEDOUT;  // left running; it is not ours to kill
    }
    // With no pipe to poll, sleeps 10 ms between waitpid checks rather than spinning.
    if (fd < 0) usleep(10000);
  }
  // After the exit, whatever output is left in the pipe is drained.
  if (fd >= 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) output->append(buf, static_cast<std::size_t>(n));
    close(fd);
  }
  // A death by signal gives 128 plus its number, as shells report it; e.g. SIGKILL (9) gives 137.
  // Failures to start stay negative.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Only the first Exec= line inside the [Desktop Entry] group counts; lines of other groups are
// skipped.
std::vector<std::string> DesktopEntryCommand(const std::string& entryText) {
  std::istringstream lines(entryText);
  std::string line;
  bool inEntry = false;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.rfind("Exec=", 0) != 0) continue;
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    const std::string exec = line.substr(5);
    for (std::size_t i = 0; i < exec.size(); ++i) {
      const char c = exec[i];
      // Inside quotes a backslash takes the next character literally, so a backslash before a
      // quote gives a quote in the argument.
      if (quoted && c == '\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else if (c == '"') {
        quoted = !quoted;
        any = true;
      } else if (c == ' ' && !quoted) {
        if (any || !current.empty()) args.push_back(current);
        current.clear();
        any = false;
      } else {
        current += c;
      }
    }
    if (any || !current.empty()) args.push_back(current);
    return args;
  }
  return {};
}

bool LinuxDesktop::ShellOpen(const std::string& target) {
  return RunAndWait({"xdg-open", target}, 10000) == 0;
}

std::vector<std::string> LinuxDesktop::RegisteredBrowser() {
  if (const char* browser = std::getenv("BROWSER"); browser && *browser) {
    const std::string list = browser;
    // Only the first entry of the colon-separated list is used, as a single argument with no
    // further splitting.
    const std::string first = list.substr(0, list.find(':'));
    if (!first.empty()) return {first};
  }
  std::vector<std::string> command = DefaultHandler("text/html");
  if (!command.empty()) return command;
  if (IsExecutable("/usr/bin/x-www-browser")) return {"/usr/bin/x-www-browser"};
  return {};
}

bool LinuxDesktop::Start(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, nullptr);
  if (pid < 0) return false;
  // Reap it in the background so that no zombie stays; a browser outlives this call.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

int LinuxDesktop::StartCommand(const std::string& target) {
  // A local file: say first whether its folder or the file itself is missing.
  if (target.find("://") == std::string::npos && target.find('/') != std::string::npos) {
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return StartPathNotFound;
    if (stat(target.c_str(), &st) != 0) return StartFileNotFound;
  }
  const int rc = RunAndWait({"xdg-open", target}, 10000);
  switch (rc) {
    case 0: return StartSucceeded;
    case -ENOMEM:
    case -EAGAIN: return StartOutOfMemory;
    case -ENOENT:
    case 2: return StartFileNotFound;  // no launcher, or the target does not exist
    default: return StartBadFormat;    // there is nothing that can run the target
  }
}

std::vector<std::string> LinuxDesktop::AssociatedProgram(const std::string& file) {
  std::string type;
  // Asks xdg-mime for the file's type, then reuses the default-handler lookup for that type; any
  // failure gives an empty command.
  if (RunAndWait({"xdg-mime", "query", "filetype", file}, 3000, &type) != 0) return {};
  type = Trim(type);
  return type.empty() ? std::vector<std::string>{} : DefaultHandler(type);
}

// Only regular files count; a folder of that name gives false.
bool LinuxDesktop::FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace corv
