// The program on a real terminal: the test waits for each prompt to appear
// before it types, as a person does, so a prompt left in a buffer hangs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "program_runner.h"

namespace webpages::testing {
namespace {

const std::string kCount = "How many web pages do you want to initialize?  (max:  100000 )  ";
const std::string kMenu = "(p)rint all pages , (q)uit:  ";
const std::string kUrl = "Please enter a URL:    ";
constexpr char kEndOfFile = 0x04;  // Ctrl-D

// One run of the program on a pseudo-terminal.
class Terminal {
 public:
  // With `keep_stderr`, standard error goes to a pipe (see errors()) and
  // the program ignores SIGHUP, as under nohup, so that it outlives a hang-up.
  explicit Terminal(const std::string& directory, bool keep_stderr = false) {
    int err[2] = {-1, -1};
    if (keep_stderr && pipe(err) != 0) return;
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (keep_stderr) {
        signal(SIGHUP, SIG_IGN);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
      }
      if (chdir(directory.c_str()) != 0) _exit(126);
      execl(WEBPAGES_BINARY, WEBPAGES_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (keep_stderr) {
      close(err[1]);
      err_fd_ = err[0];
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
    if (err_fd_ >= 0) close(err_fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the terminal until `text` has appeared after what earlier waits
  // saw, or five seconds pass. Returns false on timeout.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen_.find(text, seen_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd poll_fd{fd_, POLLIN, 0};
      if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(got));
    }
    seen_ = screen_.find(text, seen_) + text.size();
    return true;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits for the program to end; returns its exit status, or -1.
  int exitStatus() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      char buffer[4096];
      while (read(fd_, buffer, sizeof buffer) > 0) {
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  // Closes the terminal's master side, as a terminal emulator that goes
  // away does.
  void hangUp() {
    close(fd_);
    fd_ = -1;
  }

  // What the program wrote on standard error, once it has ended.
  std::string errors() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(err_fd_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  const std::string& screen() const { return screen_; }

 private:
  int fd_ = -1;
  int err_fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(TerminalTest, SessionAtATerminal) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\nhttp://b.example/\n");
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type("2\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("p\n");
  ASSERT_TRUE(terminal.waitFor("http://b.example/")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Total:  2 pages")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("w\n");
  ASSERT_TRUE(terminal.waitFor(kUrl)) << terminal.screen();
  terminal.type("http://a.example/\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 0 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Ctrl-D in the middle of a line hands over the line so far; it is not
  // lost, and the program waits for the rest of the word.
  terminal.type("i http://c.example/");
  terminal.type(std::string(1, kEndOfFile));
  ASSERT_TRUE(terminal.waitFor(kUrl)) << terminal.screen();
  terminal.type(" w http://c.example/\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 2 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Ctrl-D at the start of a line ends the input.
  terminal.type(std::string(1, kEndOfFile));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

TEST(TerminalTest, EndOfInputAtTheCountPrompt) {
  TempDir dir;
  Terminal terminal(dir.path());
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type(std::string(1, kEndOfFile));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

// A terminal that goes away while the program waits fails its reads.
TEST(TerminalTest, AHangUpIsAReadError) {
  TempDir dir;
  Terminal terminal(dir.path(), true);
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.hangUp();
  EXPECT_EQ(terminal.exitStatus(), 1);
  EXPECT_EQ(terminal.errors(), "webpages: read error: Input/output error\n");
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

}  // namespace
}  // namespace webpages::testing
