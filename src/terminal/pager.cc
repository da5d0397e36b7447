#include "terminal/pager.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "posix/discard.h"
#include "posix/foreground.h"
#include "posix/retry.h"
#include "posix/signal_disposition.h"
#include "posix/unique_fd.h"
#include "terminal/window_size.h"

namespace webpages {

namespace {

// The pager's process, from its start to its end.
class PagerProcess {
 public:
  PagerProcess(int terminal, TerminalSignals& signals) : terminal_(terminal), signals_(&signals) {
    have_modes_ = tcgetattr(terminal, &modes_) == 0;
    // A group of its own only where the program has the terminal: a job
    // control shell's job, or a program in line with it.
    own_group_ = tcgetpgrp(terminal) == getpgrp();
  }
  PagerProcess(const PagerProcess&) = delete;
  PagerProcess& operator=(const PagerProcess&) = delete;

  // Starts `command` reading the pipe end `input`. Returns false if it
  // could not.
  bool start(const std::string& command, int input) {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (own_group_) {
        setpgid(0, 0);
        giveTerminal(terminal_, getpid());
      }
      setDisposition(SIGPIPE, SIG_DFL);
      setDisposition(SIGINT, SIG_DFL);
      if (dup2(input, STDIN_FILENO) < 0) _exit(127);
      if (std::getenv("LESS") == nullptr) setenv("LESS", "FRX", 1);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (own_group_) {
      // Both sides set the group and the foreground, so that neither waits
      // for the other.
      setpgid(pid_, pid_);
      giveTerminal(terminal_, pid_);
      signals_->setPager(pid_);
    }
    return true;
  }

  // Follows the pager without waiting: a pager that stopped is stopped
  // with, and one that ended is reaped. Returns false once it has ended.
  bool check() { return follow(WNOHANG); }

  // Waits for the pager to end, stopping with it when it stops. Returns
  // its status as waitpid() gives it.
  int wait() {
    while (follow(0)) {
    }
    return status_;
  }

  ~PagerProcess() {
    if (pid_ <= 0) return;
    wait();
    signals_->setPager(0);
    if (own_group_) {
      // The shell may have died (of Ctrl-\, say) and left the pager it ran
      // behind; nothing of the group may go on reading the terminal.
      kill(-pid_, SIGTERM);
      kill(-pid_, SIGCONT);
    }
    takeTerminalBack();
  }

 private:
  bool follow(int options) {
    if (ended_) return false;
    int status = 0;
    const pid_t got = retryOnInterrupt([&] { return waitpid(pid_, &status, options | WUNTRACED); });
    if (got == 0) return true;
    if (got > 0 && WIFSTOPPED(status)) {
      stopWithPager();
      return true;
    }
    ended_ = true;
    status_ = got > 0 ? status : 0;
    return false;
  }

  // Ctrl-Z stopped the pager's group, which the shell does not know: the
  // program stops too, so that the shell sees its job stopped, and gives
  // the pager the terminal again when the shell resumes it.
  void stopWithPager() {
    takeTerminalBack();
    discard(raise(SIGTSTP));
    if (own_group_) {
      giveTerminal(terminal_, pid_);
      kill(-pid_, SIGCONT);
    } else {
      kill(pid_, SIGCONT);
    }
  }

  // The terminal back in the program's foreground, in the modes it had.
  void takeTerminalBack() {
    if (own_group_) giveTerminal(terminal_, getpgrp());
    if (have_modes_) tcsetattr(terminal_, TCSADRAIN, &modes_);
  }

  int terminal_;
  TerminalSignals* signals_;
  bool have_modes_ = false;
  termios modes_{};
  bool own_group_ = false;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// Writes into the pager's pipe, which does not block, and follows the
// pager while the pipe is full: a stopped pager reads nothing until it is
// resumed. A write fails once the pager has ended.
class PipeToPager : public OutputSink {
 public:
  PipeToPager(int pipe, PagerProcess& pager) : pipe_(pipe), pager_(&pager) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override {
    std::streamsize written = 0;
    while (written < size) {
      const ssize_t put = write(pipe_, bytes + written, static_cast<std::size_t>(size - written));
      if (put > 0) {
        written += put;
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        setError(errno);
        break;
      }
      pollfd ready{pipe_, POLLOUT, 0};
      constexpr int FOLLOW_MS = 50;
      if (poll(&ready, 1, FOLLOW_MS) <= 0 && !pager_->check()) {
        setError(EPIPE);  // the pager has ended
        break;
      }
    }
    return written;
  }

 private:
  int pipe_;
  PagerProcess* pager_;
};

}  // namespace

std::optional<std::string> pagerCommand(
    const std::function<const char*(const char* name)>& variable, bool have_less) {
  const char* value = variable("WEBPAGES_PAGER");
  if (value == nullptr) value = variable("PAGER");
  if (value == nullptr) value = have_less ? "less" : "more";
  const std::string command = value;
  if (command.empty() || command == "cat") return std::nullopt;
  return command;
}

bool onPath(std::string_view name, std::string_view path) {
  while (true) {
    const std::size_t colon = path.find(':');
    const std::string_view directory = path.substr(0, colon);
    // An empty entry is the working directory, as for the shell.
    const std::string file =
        (directory.empty() ? std::string(".") : std::string(directory)) + "/" + std::string(name);
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(file.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    path.remove_prefix(colon + 1);
  }
}

bool runPager(const std::string& command, const std::function<void(ConsoleOutput& out)>& write,
              int terminal, TerminalSignals& signals) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  UniqueFd reading(pipe_ends[0]);
  UniqueFd writing(pipe_ends[1]);
  // A pager quit early closes the pipe: that is no reason to die. Where the
  // pager shares the program's process group, Ctrl-C is meant for it.
  const SignalDisposition no_sigpipe(SIGPIPE, SIG_IGN);
  const SignalDisposition no_sigint(SIGINT, SIG_IGN);
  PagerProcess pager(terminal, signals);
  if (!pager.start(command, reading.get())) return false;
  reading.reset();
  fcntl(writing.get(), F_SETFL, fcntl(writing.get(), F_GETFL) | O_NONBLOCK);
  {
    PipeToPager to_pager(writing.get(), pager);
    try {
      ConsoleOutput out(to_pager);
      write(out);
      out.flush();
    } catch (const std::bad_alloc&) {
      // No room for the buffer: the pager shows what it got.
    }
  }
  writing.reset();
  const int status = pager.wait();
  // The shell's 127 and 126 (no such command, not executable) and any other
  // error status: the text may not have been seen.
  return !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}

Pager::Pager(std::string command, int terminal, TerminalSignals& signals)
    : command_(std::move(command)), terminal_(terminal), signals_(&signals) {}

bool Pager::show(const Listing& listing) const {
  const std::optional<winsize> size = windowSize(terminal_);
  if (!size || !listing.taller(size->ws_col, size->ws_row)) return false;
  return runPager(command_, listing.write, terminal_, *signals_);
}

}  // namespace webpages
