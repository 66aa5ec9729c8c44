#pragma once
// A program of ours (corv, mirrix) running in the background inside a lab namespace,
// started without a shell ("ip netns exec NS program args...") with its output in a
// file, and stopped with SIGTERM (SIGKILL after a grace time) when the test is done.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corv::lab {

// The folder of the built programs (corv, mirrix); empty when this build has none.
std::string ProgramBinDir();

class TLabProcess {
 public:
  TLabProcess() = default;
  ~TLabProcess();
  TLabProcess(const TLabProcess&) = delete;
  TLabProcess& operator=(const TLabProcess&) = delete;

  // Starts program (a path) with args in namespace ns; output goes to outputFile, standard
  // error with it unless errorFile names a file of its own.
  bool Start(const std::string& ns, const std::string& program, const std::vector<std::string>& args,
             const std::string& outputFile, std::string& error, const std::string& errorFile = "");
  bool Running();
  // SIGTERM, then waits up to graceMs before SIGKILL. Returns the exit status (-1 when
  // killed or not started).
  int Stop(int graceMs = 5000);
  // Sends a signal (SIGSTOP/SIGCONT to pause a station).
  bool Signal(int signal);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// What mirrix is told in its settings file besides the port: its drop and delay fields.
struct TMirrixSettings {
  int DropPercentage = 0;
  int DelayedPercentage = 50;
  int MinDelayMs = 0;
  int MaxDelayMs = 0;  // 0: no datagram is held back
};

// Starts mirrix (headless, "GO") in namespace ns with its program folder programDir,
// echoing on the UDP port and dropping dropPercentage % of the datagrams, and waits (at
// most 10 s) until the port is open there. False with the reason in error.
bool StartMirrix(TLabProcess& mirrix, const std::string& ns, const std::string& programDir, uint16_t port,
                 int dropPercentage, const std::string& outputFile, std::string& error);
// The same with dropping and delaying as settings says.
bool StartMirrix(TLabProcess& mirrix, const std::string& ns, const std::string& programDir, uint16_t port,
                 const TMirrixSettings& settings, const std::string& outputFile, std::string& error);

}  // namespace corv::lab
