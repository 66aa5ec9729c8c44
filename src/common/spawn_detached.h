#pragma once
// Starts another program and leaves it to run on its own: the SQLite shell that takes
// the results database's statements, the reporting application's start script. The
// caller does not wait for it and no zombie is left behind: the program runs as the
// grandchild of the caller (the child in between ends at once and is reaped), in a
// session of its own, so that it outlives the caller and a Ctrl+C on the caller's
// terminal does not reach it.
//
// The program gets an argument vector, never a command line for a shell, so no text of
// a setting or a record can become a command. A program name without "/" is looked up
// on PATH before anything is forked. Whether the program could be started is known when
// SpawnDetached returns: the exec's failure comes back through a pipe that closes on
// exec, and is reported as "<program>: <reason>" ("sqlite3: No such file or
// directory").
//
// Any thread; the caller's own file descriptors do not reach the program.
#include <string>
#include <vector>

namespace corv {

struct SpawnRequest {
  // Argv[0] is the program: a path when it holds "/", else a name looked up on PATH.
  std::vector<std::string> Argv;
  // The program's working directory; empty: the caller's.
  std::string WorkingDir;
  // The file its standard input reads; empty: /dev/null.
  std::string StdinPath;
  // The file its standard output and standard error go to, created or emptied; empty:
  // /dev/null.
  std::string OutputPath;
};

// The program named by a request's Argv[0] as it would be executed: the name itself when
// it holds "/", else the first executable regular file of that name in PATH's folders
// (an empty entry is the current folder). Empty when there is none.
std::string FindProgram(const std::string& name);

// Starts the request's program without waiting for it. True when it runs (its exec
// succeeded); false with the reason in error otherwise: the program not found or not
// executable, the working directory or a redirection file that cannot be used, or the
// system refusing a process.
bool SpawnDetached(const SpawnRequest& request, std::string& error);

}  // namespace corv
