// A pseudo-terminal for the program, typed at as a person types: wait for
// what the screen shows, then type at once.
#ifndef WEBPAGES_TESTS_TERMINAL_HARNESS_H_
#define WEBPAGES_TESTS_TERMINAL_HARNESS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "posix/signal_disposition.h"
#include "program_runner.h"
#include "string_console.h"

#ifndef WEBPAGES_BINARY
#error "WEBPAGES_BINARY must be defined by the build"
#endif

namespace webpages::testing {

// What the screen shows of the program's prompts, from the texts of
// string_console.h: the count prompt after its line ends, the menu
// prompt's last words (a narrow window wraps it), and the URL prompt.
inline const std::string COUNT = COUNT_PROMPT.substr(2);
inline const std::string MENU = MENU_PROMPT.substr(MENU_PROMPT.rfind("(p)rint"));
inline const std::string URL = URL_PROMPT_TEXT;
constexpr char END_OF_FILE = 0x04;  // Ctrl-D

// How a Terminal runs the program.
struct TerminalOptions {
  const char* term = "xterm";
  // Standard error goes to a pipe (see Terminal::errors()) and the program
  // ignores SIGHUP, as under nohup, so that it outlives a hang-up.
  bool keep_stderr = false;
  // The window: wide enough by default that a prompt and what is typed
  // after it do not wrap.
  unsigned short rows = 30;
  unsigned short columns = 200;
  // LANG for the program; unset when empty.
  std::string lang;
  // The program runs as a job of a shell with job control, which puts it
  // back in the foreground with fg when a line is typed after it stopped.
  bool job_control = false;
  // PAGER for the program; unset when empty, as are WEBPAGES_PAGER and LESS.
  std::string pager;
  // The readline settings file; none by default, so that the user's own
  // key bindings stay out of the test.
  std::string inputrc = "/dev/null";
  // The most files the program may have open, when not 0.
  rlim_t max_files = 0;
  // The terminal's open file description is left non-blocking, as a
  // program that shares the terminal can leave it.
  bool non_blocking = false;
  // Not the program but an interactive bash without start-up files runs on
  // the terminal, for the test to type its commands to.
  bool interactive_shell = false;
};

// The environment a Terminal gives the program: TERM, no inputrc of the
// user's, no locale but `lang`, no pager settings but `pager`.
inline Environment environmentFor(const TerminalOptions& options) {
  const auto unless_empty = [](const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
  };
  return {{"TERM", options.term},
          {"INPUTRC", options.inputrc},
          {"LC_ALL", std::nullopt},
          {"LC_CTYPE", std::nullopt},
          {"WEBPAGES_PAGER", std::nullopt},
          {"LESS", std::nullopt},
          {"PAGER", unless_empty(options.pager)},
          {"LANG", unless_empty(options.lang)}};
}

// One run of the program on a pseudo-terminal.
class Terminal {
 public:
  Terminal(const std::string& directory, std::vector<std::string> args,
           const TerminalOptions& options = {}) {
    int err[2] = {-1, -1};
    if (options.keep_stderr && pipe(err) != 0) return;
    winsize size{};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // Tests that kill the program with a fatal signal leave no core.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (options.max_files > 0) {
        const rlimit files{options.max_files, options.max_files};
        setrlimit(RLIMIT_NOFILE, &files);
      }
      if (options.keep_stderr) {
        setDisposition(SIGHUP, SIG_IGN);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
      }
      if (options.non_blocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
      if (options.interactive_shell) {
        execInChild({"/bin/bash", "--norc", "--noprofile", "-i"}, directory,
                    environmentFor(options));
      }
      std::vector<std::string> command;
      if (options.job_control) {
        command = {"/bin/bash", "-c",
                   "set -m; \"$@\"; s=$?; while [ -n \"$(jobs -p)\" ]; do read -r _; fg; s=$?; "
                   "done; exit $s",
                   "bash"};
      }
      const std::vector<std::string> program = programCommand(WEBPAGES_BINARY);
      command.insert(command.end(), program.begin(), program.end());
      command.insert(command.end(), args.begin(), args.end());
      execInChild(command, directory, environmentFor(options));
    }
    if (options.keep_stderr) {
      close(err[1]);
      err_fd_ = err[0];
    }
    if (pid_ > 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);  // see type()
    // Held open, so that the terminal's modes can be read after the
    // program has gone.
    if (pid_ > 0) slave_fd_ = open(ptsname(fd_), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
    if (err_fd_ >= 0) close(err_fd_);
    if (slave_fd_ >= 0) close(slave_fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the terminal until `text` has appeared after what earlier waits
  // saw, or `timeout` passes. Returns false on timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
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

  // waitFor() as an assertion: a failure shows the screen so far.
  ::testing::AssertionResult shows(const std::string& text) {
    if (waitFor(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no " << ::testing::PrintToString(text) << " within five seconds; the screen:\n"
           << screen_;
  }

  // Answers the count prompt with `count` the instant it shows, then waits
  // for the menu prompt.
  ::testing::AssertionResult opensMenuWith(const std::string& count) {
    ::testing::AssertionResult counted = shows(COUNT);
    if (!counted) return counted;
    type(count + "\n");
    return shows(MENU);
  }

  // Types `keys`, reading what the program writes meanwhile: a long paste
  // fills the terminal's buffers both ways, and the program echoes it.
  void type(const std::string& keys) {
    std::size_t typed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (typed < keys.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_, POLLIN | POLLOUT, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      if (ready.revents & POLLIN) {
        char buffer[4096];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
      }
      if (ready.revents & POLLOUT) {
        const std::size_t chunk = std::min<std::size_t>(keys.size() - typed, 1024);
        const ssize_t put = write(fd_, keys.data() + typed, chunk);
        if (put > 0) typed += static_cast<std::size_t>(put);
      }
    }
    ASSERT_EQ(typed, keys.size());
  }

  // Waits for the program to end; returns its exit status, 128 + the signal
  // that ended it, or -1.
  int exitStatus() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      char buffer[4096];
      // Takes what the program wrote, without waiting: the terminal
      // stays open on this side.
      for (pollfd ready{fd_, POLLIN, 0}; fd_ >= 0 && poll(&ready, 1, 0) > 0;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        screen_.append(buffer, static_cast<std::size_t>(got));
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    if (slave_fd_ >= 0) close(slave_fd_);
    slave_fd_ = -1;
  }

  // What the program wrote on standard error, once it has ended.
  std::string errors() const {
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(err_fd_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  // The terminal's modes, as the program left them.
  termios modes() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_fd_, &t), 0);
    return t;
  }

  // The processes named `name` that run on this terminal (zombies, which
  // run no more, left out).
  int processesNamed(const std::string& name) const {
    struct stat terminal {};
    if (fstat(slave_fd_, &terminal) != 0) return -1;
    const unsigned major_number = major(terminal.st_rdev);
    const unsigned minor_number = minor(terminal.st_rdev);
    const unsigned long tty_number =
        (minor_number & 0xffU) | (major_number << 8) | ((minor_number & ~0xffU) << 12);
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat_file(entry.path() / "stat");
      std::string text;
      if (!std::getline(stat_file, text)) continue;
      const std::size_t open = text.find('(');
      const std::size_t close = text.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream fields(text.substr(close + 2));
      std::string state;
      long parent = 0;
      long group = 0;
      long session = 0;
      unsigned long tty = 0;
      fields >> state >> parent >> group >> session >> tty;
      if (text.substr(open + 1, close - open - 1) == name && state != "Z" && tty == tty_number) {
        ++found;
      }
    }
    return found;
  }

  const std::string& screen() const { return screen_; }

  // Sends `signal` to the program.
  void sendSignal(int number) const { kill(pid_, number); }

  // Gives the window a new size, as a terminal emulator does when it is
  // resized.
  void resize(unsigned short rows, unsigned short columns) const {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(fd_, TIOCSWINSZ, &size);
  }

 private:
  int fd_ = -1;
  int err_fd_ = -1;
  int slave_fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

// Whether the locale `name` ("" for none) can be loaded.
inline bool localeExists(const char* name) {
  if (*name == '\0') return true;
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

// The modes of a new terminal, which the program must leave as it found.
inline termios newTerminalModes() {
  int master = -1;
  int slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  return modes;
}

// Expects `modes` to be those of a new terminal.
inline void expectModesAsFound(const termios& modes) {
  const termios found = newTerminalModes();
  EXPECT_EQ(modes.c_iflag, found.c_iflag);
  EXPECT_EQ(modes.c_oflag, found.c_oflag);
  EXPECT_EQ(modes.c_lflag, found.c_lflag);
}

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TERMINAL_HARNESS_H_
