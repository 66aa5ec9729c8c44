// Starting a program detached: its arguments reach it as given (no shell reads them),
// its standard input, output and working directory are the ones asked for, it is not
// our child (nothing left to reap), it gets none of our descriptors and a clean signal
// mask, and a program that cannot start says why.
#include "common/spawn_detached.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/services_fixture.h"

namespace corv::testing {
namespace {

class SpawnDetachedTest : public ServicesTest {
 protected:
  void TearDown() override {
    if (pathChanged_) ::setenv("PATH", savedPath_.c_str(), 1);
    ServicesTest::TearDown();
  }
  // The file's content once it ends with the marker line (the detached program wrote it
  // all); what it holds after 10 s otherwise.
  std::string WaitForFile(const std::string& path, const std::string& marker = "END\n") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
      text = ReadFile(path);
      if (text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }
  void SetPath(const std::string& path) {
    if (!pathChanged_) savedPath_ = ::getenv("PATH") ? ::getenv("PATH") : "";
    pathChanged_ = true;
    ::setenv("PATH", path.c_str(), 1);
  }
  void WriteScript(const std::string& path, const std::string& text, mode_t mode = 0755) {
    WriteFile(path, text);
    ::chmod(path.c_str(), mode);
  }

  std::string savedPath_;
  bool pathChanged_ = false;
};

TEST_F(SpawnDetachedTest, ArgumentsInputOutputAndFolderAsAskedAndNoChildOfOurs) {
  WriteFile(TempPath("in.txt"), "line from the input file\n");
  std::filesystem::create_directories(TempPath("work dir"));
  SpawnRequest r;
  // Texts a shell would expand, split or run stay single arguments.
  r.Argv = {"/bin/sh",
            "-c",
            "printf '[%s]\\n' \"$@\"; pwd; cat; echo to-stderr >&2; "
            "[ \"$PPID\" != \"" +
                std::to_string(::getpid()) + "\" ] && echo not-our-child; echo END",
            "sh",
            "a b",
            "it's \"quoted\"",
            "$(touch pwned)",
            "; rm -rf x",
            "-x"};
  r.WorkingDir = TempPath("work dir");
  r.StdinPath = TempPath("in.txt");
  r.OutputPath = TempPath("out.txt");
  WriteFile(r.OutputPath, "old text that must go\n");
  std::string error;
  ASSERT_TRUE(SpawnDetached(r, error)) << error;
  EXPECT_EQ(error, "");
  // Nothing of ours is left to reap: the child in between is gone, the program is
  // someone else's.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  EXPECT_EQ(WaitForFile(r.OutputPath), "[a b]\n[it's \"quoted\"]\n[$(touch pwned)]\n[; rm -rf x]\n[-x]\n" +
                                           TempPath("work dir") +
                                           "\nline from the input file\nto-stderr\nnot-our-child\nEND\n");
  EXPECT_FALSE(std::filesystem::exists(TempPath("work dir/pwned")));
}

TEST_F(SpawnDetachedTest, WithoutRedirectionsTheProgramGetsNullDevices) {
  // The program tells its process number and becomes "sleep", whose descriptors are
  // then looked at from here.
  SpawnRequest r;
  r.Argv = {"/bin/sh", "-c", "echo $$ END > \"$0\"; exec sleep 30", TempPath("pid.txt")};
  std::string error;
  ASSERT_TRUE(SpawnDetached(r, error)) << error;
  const std::string pidText = WaitForFile(TempPath("pid.txt"));
  ASSERT_NE(pidText.find(" END"), std::string::npos);
  const pid_t pid = std::stoi(pidText);
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code ec;
  while (std::filesystem::read_symlink(proc + "/exe", ec).filename() != "sleep" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const char* fd : {"/fd/0", "/fd/1", "/fd/2"}) {
    EXPECT_EQ(std::filesystem::read_symlink(proc + fd, ec), "/dev/null") << fd;
  }
  ::kill(pid, SIGTERM);
}

TEST_F(SpawnDetachedTest, NoDescriptorOfOursAndNoBlockedSignalReachTheProgram) {
  const int leaked = ::dup2(::open(TempPath("open.txt").c_str(), O_WRONLY | O_CREAT, 0644), 200);
  ASSERT_EQ(leaked, 200);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old), 0);
  SpawnRequest r;
  // The program itself reports (a shell would clear its mask at start and hide a fault).
  r.Argv = {"/usr/bin/perl", "-e",
            "opendir(D, '/proc/self/fd'); print \"$_\\n\" for grep { /^\\d+$/ } readdir D;"
            "open(S, '/proc/self/status'); print grep { /^SigBlk/ } <S>; print \"END\\n\";"};
  r.OutputPath = TempPath("out.txt");
  std::string error;
  const bool started = SpawnDetached(r, error);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(leaked);
  ASSERT_TRUE(started) << error;
  const std::string out = WaitForFile(r.OutputPath);
  EXPECT_EQ(out.find("200\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SigBlk:\t0000000000000000\n"), std::string::npos) << out;
}

TEST_F(SpawnDetachedTest, WhatCannotStartSaysWhy) {
  WriteScript(TempPath("not-executable"), "#!/bin/sh\necho hi\n", 0644);
  WriteFile(TempPath("a-file"), "");
  const struct Case {
    SpawnRequest Request;
    std::string Error;
  } cases[] = {
      {{{"/nonexistent/sqlite3", "x.db"}, "", "", ""}, "/nonexistent/sqlite3: No such file or directory"},
      {{{"corv-no-such-program", "x.db"}, "", "", ""}, "corv-no-such-program: No such file or directory"},
      // As root the missing execute right is met by the exec itself, and comes back
      // through the pipe.
      {{{TempPath("not-executable")}, "", "", ""}, TempPath("not-executable") + ": Permission denied"},
      {{{"/bin/true"}, TempPath("no folder"), "", ""}, TempPath("no folder") + ": No such file or directory"},
      {{{"/bin/true"}, TempPath("a-file"), "", ""}, TempPath("a-file") + ": Not a directory"},
      {{{"/bin/true"}, "", TempPath("no input"), ""}, TempPath("no input") + ": No such file or directory"},
      {{{"/bin/true"}, "", "", TempPath("no folder/out.txt")},
       TempPath("no folder/out.txt") + ": No such file or directory"},
      {{{}, "", "", ""}, "No program given to start."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    std::string error;
    EXPECT_FALSE(SpawnDetached(c.Request, error));
    EXPECT_EQ(error, c.Error);
  }
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(SpawnDetachedTest, ANameIsLookedUpOnPath) {
  std::filesystem::create_directories(TempPath("bin1"));
  std::filesystem::create_directories(TempPath("bin2"));
  // A file of that name that may not be run is passed over for the next folder's.
  WriteScript(TempPath("bin1/corv-tool"), "#!/bin/sh\necho wrong > \"$1\"\n", 0644);
  WriteScript(TempPath("bin2/corv-tool"), "#!/bin/sh\necho END > \"$1\"\n");
  SetPath(TempPath("bin1") + ":" + TempPath("bin2"));
  EXPECT_EQ(FindProgram("corv-tool"), TempPath("bin2/corv-tool"));
  EXPECT_EQ(FindProgram("/bin/true"), "/bin/true");
  SpawnRequest r;
  r.Argv = {"corv-tool", TempPath("out.txt")};
  std::string error;
  ASSERT_TRUE(SpawnDetached(r, error)) << error;
  EXPECT_EQ(WaitForFile(TempPath("out.txt")), "END\n");

  SetPath(TempPath("bin1"));
  EXPECT_EQ(FindProgram("corv-tool"), "");
  EXPECT_FALSE(SpawnDetached(r, error));
  EXPECT_EQ(error, "corv-tool: Permission denied");
}

}  // namespace
}  // namespace corv::testing
