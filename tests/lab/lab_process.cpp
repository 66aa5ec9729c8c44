/*
 * Starts, watches and stops lab programs, and starts mirrix with a settings file written for it.
 * TLabProcess spawns "ip netns exec NS program ..." with posix_spawnp. pid_ is -1 while nothing is
 * known to run, and status_ keeps the last exit status. Running reaps the child with a
 * non-blocking waitpid, and Stop escalates from SIGTERM to SIGKILL, so the status is collected
 * once. StartMirrix writes MIRRIX.INI, starts mirrix headless with "GO" and waits until `ss` shows
 * its UDP port.
 */
#include "lab_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lab_net.h"

extern char** environ;

namespace corv::lab {

// CORV_BIN_DIR comes from the build. Without it the result is empty, and the lab tests skip in
// SetUp.
std::string ProgramBinDir() {
#ifdef CORV_BIN_DIR
  return CORV_BIN_DIR;
#else
  return {};
#endif
}

// An object that goes out of scope stops its program, with 2 s before SIGKILL.
TLabProcess::~TLabProcess() {
  Stop(2000);
}

bool TLabProcess::Start(const std::string& ns, const std::string& program, const std::vector<std::string>& args,
                        const std::string& outputFile, std::string& error, const std::string& errorFile) {
  // One object runs one program at a time.
  if (pid_ > 0) {
    error = "already running";
    return false;
  }
  std::vector<std::string> argv{"ip", "netns", "exec", ns, program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // posix_spawnp needs non-const char pointers; argv outlives the spawn call.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so the program never waits for a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The output file is truncated on each start.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errorFile.empty()) {
    // File actions run in order, so standard error is duplicated from the already opened output
    // file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // posix_spawnp returns the error number itself rather than setting errno.
  const int rc = posix_spawnp(&pid_, "ip", &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    error = "cannot start " + program + ": errno " + std::to_string(rc);
    return false;
  }
  return true;
}

bool TLabProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // r equals pid_ only once the child has ended. The status is then kept and pid_ cleared, so the
  // child is never waited for again.
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
  }
  return true;
}

bool TLabProcess::Signal(int signal) {
  // Sends nothing when no child is known.
  return pid_ > 0 && ::kill(pid_, signal) == 0;
}

int TLabProcess::Stop(int graceMs) {
  // With nothing running, returns the last collected status: -1 if never started.
  if (pid_ <= 0) return status_;
  ::kill(pid_, SIGCONT);  // a paused station must be able to end
  ::kill(pid_, SIGTERM);
  // Polls Running every 20 ms until the grace time ends.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!Running()) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  // The blocking wait after SIGKILL reaps the child; a killed program reports -1.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  status_ = -1;
  return status_;
}

bool StartMirrix(TLabProcess& mirrix, const std::string& ns, const std::string& programDir, uint16_t port,
                 int dropPercentage, const std::string& outputFile, std::string& error) {
  // Other fields keep their defaults. MaxDelayMs 0 holds no datagram back, whatever
  // DelayedPercentage says.
  TMirrixSettings settings;
  settings.DropPercentage = dropPercentage;
  return StartMirrix(mirrix, ns, programDir, port, settings, outputFile, error);
}

bool StartMirrix(TLabProcess& mirrix, const std::string& ns, const std::string& programDir, uint16_t port,
                 const TMirrixSettings& settings, const std::string& outputFile, std::string& error) {
  std::error_code ec;
  // The error_code overload keeps a failure from throwing; a folder that is missing then shows up
  // as a failed write below.
  std::filesystem::create_directories(programDir, ec);
  {
    // Binary mode writes the "\r\n" line ends unchanged. The block closes the file before mirrix
    // starts and reads it.
    std::ofstream ini(programDir + "/MIRRIX.INI", std::ios::binary | std::ios::trunc);
    ini << "[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=" << port
        << "\r\nSpinEditDropPacketsPercentage=" << settings.DropPercentage
        << "\r\nSpinEditPercentageOfDelayedPackets=" << settings.DelayedPercentage
        << "\r\nSpinEditMinEchoDelay=" << settings.MinDelayMs << "\r\nSpinEditMaxEchoDelay=" << settings.MaxDelayMs
        << "\r\n";
    if (!ini) {
      error = "cannot write " + programDir + "/MIRRIX.INI";
      return false;
    }
  }
  if (!mirrix.Start(ns, ProgramBinDir() + "/mirrix", {"--headless", "--program-dir", programDir, "GO"}, outputFile,
                    error)) {
    return false;
  }
  const std::string portText = std::to_string(port);
  // Polls for up to 10 s. `ss -Hlun` lists UDP sockets without a header, filtered to the source
  // port, and the output is searched for the port's digits.
  if (!WaitUntil(
          [&] {
            std::string out;
            RunProgram({"ip", "netns", "exec", ns, "ss", "-Hlun", "sport = :" + portText}, &out);
            return out.find(portText) != std::string::npos;
          },
          10000)) {
    error = "mirrix did not open UDP port " + portText;
    return false;
  }
  return true;
}

}  // namespace corv::lab
