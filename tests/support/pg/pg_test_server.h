#pragma once
// A real PostgreSQL server for a test: Debian's server programs (initdb, postgres) in a
// fresh temporary folder, started as a child process on a TCP address (optionally inside
// a network namespace), with the database "corv" owned by the login role "corv". Run as
// root, the server runs as the user nobody (PostgreSQL refuses to run as root). One
// initialised cluster per test process serves as the template every server copies.
// Test thread only.
#include <string>
#include <vector>

namespace corv::testing {

struct PgServerOptions {
  std::string ListenAddress = "127.0.0.1";
  int Port = 0;          // 0: a free port is chosen
  std::string Netns;     // non-empty: the server runs in that network namespace (from
                         // /run/netns), listening on ListenAddress there
  std::string Password;  // non-empty: the user "corv" needs it (scram-sha-256) over TCP;
                         // empty: "corv" is trusted
};

class PgTestServer {
 public:
  PgTestServer() = default;
  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;
  // Stops the server (kills it when it will not stop) and removes its folder.
  ~PgTestServer();

  // Why no server can be run here ("" when one can): server programs missing, no user
  // to run them as, and so on.
  static std::string Unavailable();

  // Copies the template cluster into a fresh temporary folder, starts the server and
  // waits (at most 30 s) until it accepts connections. False with Error() when it did not
  // come up; a server already started by this object is stopped first.
  bool Start(const PgServerOptions& options = {});
  // Fast shutdown (SIGINT to the postmaster); waits for it to end (at most 30 s, then it
  // is killed and the answer is false).
  bool Stop();
  // SIGKILL to the postmaster; returns once its children have ended too (they notice
  // the postmaster's death). The data is left as a crash leaves it.
  void Kill();
  // Starts again on the same data, address and port (stopping first when running).
  bool Restart();
  bool Running() const;
  int Port() const { return port_; }
  // libpq key=value string for the database "corv" as the user "corv", without password.
  std::string ConnectionString() const;
  // Why the last call failed, with the tail of the server's log.
  const std::string& Error() const { return error_; }
  // The server's log so far (its standard output and error).
  std::string Log() const;

  // Runs sql in the database "corv" as the superuser "postgres" over TCP, from the
  // calling thread's network namespace, and gives the rows of the last statement as text
  // cells (SQL NULL as "<NULL>"). False with error when it could not connect or a
  // statement failed.
  bool Query(const std::string& sql, std::vector<std::vector<std::string>>& rows, std::string& error) const;

 private:
  bool Launch();
  bool WaitReady();
  bool StopWithin(int seconds);
  void Cleanup();
  bool Fail(const std::string& why);

  PgServerOptions options_;
  std::string folder_;  // the temporary folder: data/, server.log and the server's socket
  int port_ = 0;
  int pid_ = -1;
  std::string error_;
};

}  // namespace corv::testing
