#include "terminal/pager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cassert>
#include <csignal>
#include <cstdlib>
#include <new>
#include <utility>

#include "posix/discard.h"
#include "posix/retry.h"
#include "posix/signal_disposition.h"
#include "posix/unique_fd.h"
#include "terminal/fd_streams.h"
#include "terminal/window_size.h"

namespace webpages {

namespace {

// The pager's process, from its start to its end.
class PagerProcess {
 public:
  PagerProcess() = default;
  PagerProcess(const PagerProcess&) = delete;
  PagerProcess& operator=(const PagerProcess&) = delete;

  // Starts `command` reading the pipe end `input`, writing to `terminal`,
  // and holding `alive` open. Returns false if it could not.
  bool start(const std::string& command, int input, int terminal, int alive) {
    // Everything the child needs is made before the fork.
    std::optional<std::vector<std::string>> words = simpleCommandWords(command);
    std::vector<char*> arguments;
    if (words) {
      for (std::string& word : *words) arguments.push_back(word.data());
    } else {
      static char shell[] = "sh";
      static char dash_c[] = "-c";
      arguments = {shell, dash_c, const_cast<char*>(command.c_str())};
    }
    arguments.push_back(nullptr);
    const pid_t parent = getpid();
    // No handler of the program's may run in the child, which has none of
    // its state: signals wait until the child has put the defaults back.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    pid_ = fork();
    if (pid_ == 0) {
#if defined(PR_SET_PDEATHSIG)
      // The program may have died before the death signal was asked for.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
#endif
      for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGPIPE || !signalIgnored(signal)) setDisposition(signal, SIG_DFL);
      }
      sigprocmask(SIG_SETMASK, &before, nullptr);
      if (dup2(input, STDIN_FILENO) < 0 || fcntl(alive, F_SETFD, 0) != 0) _exit(127);
      if (terminal != STDOUT_FILENO &&
          (dup2(terminal, STDOUT_FILENO) < 0 || dup2(terminal, STDERR_FILENO) < 0)) {
        _exit(127);
      }
      if (std::getenv("LESS") == nullptr) setenv("LESS", "FRX", 1);
      if (words) {
        execvp(arguments[0], arguments.data());
      } else {
        execv("/bin/sh", arguments.data());
      }
      _exit(127);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return pid_ > 0;
  }

  pid_t pid() const { return pid_; }

  // Waits for the pager to end. Returns its status as waitpid() gives it.
  int wait() {
    if (pid_ <= 0 || ended_) return status_;
    int status = 0;
    const pid_t got = retryOnInterrupt([&] { return waitpid(pid_, &status, 0); });
    ended_ = true;
    status_ = got > 0 ? status : 0;
    return status_;
  }

  ~PagerProcess() { wait(); }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

bool isCommandByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./,:+@%^=-").find(c) != std::string_view::npos;
}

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

std::optional<std::vector<std::string>> simpleCommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < command.size()) {
    const char c = command[at];
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    if (!isCommandByte(c)) return std::nullopt;
    const std::size_t start = at;
    while (at < command.size() && isCommandByte(command[at])) ++at;
    words.emplace_back(command.substr(start, at - start));
  }
  if (words.empty() || words.front().find('=') != std::string::npos) return std::nullopt;
  return words;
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

struct Pager::Run {
  Run(TerminalSignals& signals, UniqueFd writing_end, UniqueFd alive_end)
      : paging(signals),
        writing(std::move(writing_end)),
        to_pager(writing.get()),
        alive(std::move(alive_end)) {}

  // Made before the pager starts and gone after it has ended.
  TerminalSignals::Paging paging;
  PagerProcess process;
  UniqueFd writing;
  FdOutput to_pager;
  // Every process of the pager holds the writing end of this pipe, which
  // reads as ended once the last of them has gone: a shell that runs the
  // pager may die (of Ctrl-\, say) and leave it showing the listing.
  UniqueFd alive;
};

Pager::Pager(std::string command, int terminal, TerminalSignals& signals)
    : command_(std::move(command)), terminal_(terminal), signals_(&signals) {}

Pager::~Pager() {
  if (run_) discard(finish());
}

std::optional<winsize> Pager::window() const { return windowSize(terminal_); }

OutputSink* Pager::start() {
  assert(!run_);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return nullptr;
  UniqueFd reading(pipe_ends[0]);
  UniqueFd writing(pipe_ends[1]);
  int alive_ends[2];
  if (pipe2(alive_ends, O_CLOEXEC) != 0) return nullptr;
  UniqueFd alive(alive_ends[0]);
  UniqueFd alive_in_pager(alive_ends[1]);
  try {
    auto run = std::make_unique<Run>(*signals_, std::move(writing), std::move(alive));
    if (!run->process.start(command_, reading.get(), terminal_, alive_in_pager.get())) {
      return nullptr;
    }
    run->paging.follow(run->process.pid());
    run_ = std::move(run);
  } catch (const std::bad_alloc&) {
    // No memory for the pager's words: it did not start.
    return nullptr;
  }
  return &run_->to_pager;
}

bool Pager::finish() {
  assert(run_);
  run_->writing.reset();
  const int status = run_->process.wait();
  char byte = 0;
  discard(retryOnInterrupt([&] { return read(run_->alive.get(), &byte, 1); }));
  run_.reset();
  // The shell's 127 and 126 (no such command, not executable) and any other
  // error status: the text may not have been seen.
  return !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}

}  // namespace webpages
