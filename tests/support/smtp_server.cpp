/*
 * Runs the Python SMTP server as a child of /usr/bin/python3 and reads back what it leaves on
 * disk. Start turns the options into command-line flags, takes the child's standard output through
 * a pipe and waits for a first line "PORT <n>". The child's standard error goes to server.err,
 * which becomes the failure message. Each received message lives in a numbered subfolder of the
 * output folder, one file per part.
 */
#include "support/smtp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"

extern char** environ;

namespace corv::testing {

namespace {

// Gives the whole file as bytes, or an empty string when the file cannot be opened.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::string_view line : SplitLines(text)) out.emplace_back(line);
  return out;
}

// Starts argv with its standard output on stdoutFd and its standard error in errorFile.
int Spawn(const std::vector<std::string>& argv, int stdoutFd, const std::string& errorFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  // The error file is opened in the child with truncation, so it holds only this start's output.
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

SmtpServerProcess::~SmtpServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool SmtpServerProcess::Start(const std::string& script, const std::string& outDir, const SmtpServerOptions& o) {
  std::vector<std::string> argv = {"/usr/bin/python3", script, outDir};
  if (!o.User.empty()) argv.insert(argv.end(), {"--user", o.User, "--password", o.Password});
  if (!o.CertFile.empty()) argv.insert(argv.end(), {"--cert", o.CertFile, "--key", o.KeyFile});
  if (o.Silent) argv.push_back("--silent");
  int pipeFds[2];
  // O_CLOEXEC keeps the original pipe descriptors out of the child, which gets the write end only
  // as its descriptor 1 through dup2.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return false;
  }
  pid_ = Spawn(argv, pipeFds[1], outDir + "/server.err");
  // Without this close, read would not return 0 when the child dies before printing.
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    error_ = "/usr/bin/python3 could not be started";
    return false;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads until a newline arrives. Each poll waits only for the time left, so the whole wait stays
  // within 20 s, and a timeout, error or end of file stops it early.
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[64];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  // Only a reply beginning "PORT " sets the port; for example, "PORT 2525\n" gives 2525, because
  // atoi stops at the newline.
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
  if (port_ <= 0) {
    error_ = "the SMTP server did not come up: " + Slurp(outDir + "/server.err");
    return false;
  }
  return true;
}

std::vector<std::string> ReceivedMail::Header(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : Headers) {
    if (EqualsNoCase(n, name)) out.push_back(v);
  }
  return out;
}

bool ReadReceivedMail(const std::string& outDir, int n, ReceivedMail& mail) {
  const std::string folder = outDir + "/" + std::to_string(n) + "/";
  if (!std::filesystem::is_directory(folder)) return false;
  mail = {};
  for (const std::string& line : Lines(Slurp(folder + "envelope.txt"))) {
    // The key is the text before the first colon and the value the text after the first ": ". A
    // line without ": " gives an empty value.
    const std::size_t colon = line.find(": ");
    const std::string key = line.substr(0, line.find(':'));
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    if (key == "mail_from") mail.MailFrom = value;
    if (key == "rcpt_to") mail.RcptTo.push_back(value);
    if (key == "user") mail.User = value;
    if (key == "tls") mail.Tls = value == "1";
  }
  for (const std::string& line : Lines(Slurp(folder + "headers.txt"))) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) mail.Headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  mail.BodyLines = Lines(Slurp(folder + "body.txt"));
  // Attachments are numbered from 1 and read until the first missing .bin file; the name and type
  // come from the files beside it.
  for (int i = 1; std::filesystem::exists(folder + "attachment-" + std::to_string(i) + ".bin"); ++i) {
    const std::string base = folder + "attachment-" + std::to_string(i);
    mail.Attachments.push_back({Slurp(base + ".name"), Slurp(base + ".type"), Slurp(base + ".bin")});
  }
  mail.Raw = Slurp(folder + "raw.eml");
  return true;
}

std::vector<std::string> AuthAttempts(const std::string& outDir) {
  return Lines(Slurp(outDir + "/auth.txt"));
}

}  // namespace corv::testing
