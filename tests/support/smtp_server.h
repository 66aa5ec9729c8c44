#pragma once
// The SMTP server of the mail tests (support/smtp_server.py, aiosmtpd under Debian's
// /usr/bin/python3) as a child process on a loopback port, and the messages it
// received as its parser read them. Test thread only.
#include <string>
#include <utility>
#include <vector>

namespace corv::testing {

struct SmtpServerOptions {
  std::string User;  // the account the server accepts (empty: none)
  std::string Password;
  std::string CertFile;  // with KeyFile: STARTTLS offered
  std::string KeyFile;
  bool Silent = false;  // accepts connections, never answers
};

class SmtpServerProcess {
 public:
  SmtpServerProcess() = default;
  SmtpServerProcess(const SmtpServerProcess&) = delete;
  SmtpServerProcess& operator=(const SmtpServerProcess&) = delete;
  // Stops the server (SIGTERM, then waits for it).
  ~SmtpServerProcess();

  // Starts script writing into outDir and waits (at most 20 s) for its port. False
  // with Error() when it did not come up.
  bool Start(const std::string& script, const std::string& outDir, const SmtpServerOptions& options);
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string error_;
};

struct ReceivedMail {
  std::string MailFrom;
  std::vector<std::string> RcptTo;
  std::string User;  // the authenticated user; empty when none
  bool Tls = false;
  std::vector<std::pair<std::string, std::string>> Headers;  // as the parser decoded them
  std::vector<std::string> BodyLines;
  struct Attachment {
    std::string Name;
    std::string Type;
    std::string Data;
  };
  std::vector<Attachment> Attachments;
  std::string Raw;

  // The values of every header of that name (case-insensitive).
  std::vector<std::string> Header(const std::string& name) const;
};

// The n-th message (1-based) the server wrote below outDir; false when there is none.
bool ReadReceivedMail(const std::string& outDir, int n, ReceivedMail& mail);
// The AUTH attempts the server saw: "<user> ok" or "<user> refused".
std::vector<std::string> AuthAttempts(const std::string& outDir);

}  // namespace corv::testing
