#include "terminal/pager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "terminal/pager_supervisor.h"
#include "terminal/window_size.h"

namespace webpages {

namespace {

bool isCommandByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./,:+@%^=-").find(c) != std::string_view::npos;
}

// Whether the name before the = of `word` is one a shell takes for an
// assignment.
bool isAssignment(std::string_view word) {
  const std::size_t equals = word.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  if (word[0] >= '0' && word[0] <= '9') return false;
  const std::string_view name = word.substr(0, equals);
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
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
  // Leading assignments go in the command's environment; a first word
  // with a = that is none is left to the shell.
  std::size_t first = 0;
  while (first < words.size() && isAssignment(words[first])) ++first;
  if (first == words.size() || words[first].find('=') != std::string::npos) return std::nullopt;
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
  Run(TerminalSignals& signals, UniqueFd writing_end)
      : paging(signals), writing(std::move(writing_end)), to_pager(writing.get()) {}

  // Made before the supervisor starts and gone after the pager has ended.
  TerminalSignals::Paging paging;
  UniqueFd writing;
  FdOutput to_pager;
  UniqueFd requests;  // a byte for each stop, to the supervisor
  UniqueFd replies;   // ... and back, once the pager has stopped
  UniqueFd status;    // the pager's wait status, from the supervisor
  pid_t supervisor = -1;
};

namespace {

// A pipe whose ends are not passed on to programs run, or std::nullopt.
std::optional<std::pair<UniqueFd, UniqueFd>> makePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return std::make_pair(UniqueFd(ends[0]), UniqueFd(ends[1]));
}

}  // namespace

Pager::Pager(std::string command, int terminal, TerminalSignals& signals)
    : command_(std::move(command)), terminal_(terminal), signals_(&signals) {}

Pager::~Pager() {
  if (run_) discard(finish());
  reapLingering();
}

std::optional<winsize> Pager::window() const { return windowSize(terminal_); }

void Pager::reapLingering() {
  if (lingering_ > 0 && waitpid(lingering_, nullptr, WNOHANG) != 0) lingering_ = -1;
}

OutputSink* Pager::start() {
  assert(!run_);
  reapLingering();
  auto input = makePipe();
  auto requests = makePipe();
  auto replies = makePipe();
  auto status = makePipe();
  if (!input || !requests || !replies || !status) return nullptr;
  try {
    // Everything the supervisor needs is made before the fork.
    std::optional<std::vector<std::string>> words = simpleCommandWords(command_);
    SupervisorPlan plan;
    plan.program = getpid();
    if (words) {
      for (std::string& word : *words) plan.arguments.push_back(word.data());
      while (plan.assignments < words->size() && isAssignment((*words)[plan.assignments])) {
        ++plan.assignments;
      }
    } else {
      static char shell[] = "sh";
      static char dash_c[] = "-c";
      plan.arguments = {shell, dash_c, command_.data()};
      plan.through_shell = true;
    }
    plan.arguments.push_back(nullptr);
    plan.input = input->first.get();
    plan.terminal = terminal_;
    plan.requests = requests->first.get();
    plan.replies = replies->second.get();
    plan.status = status->second.get();
    sigemptyset(&plan.ignored);
    for (int signal = 1; signal < NSIG; ++signal) {
      // The program ignores SIGPIPE while it pages, for its own sake.
      if (signal != SIGPIPE && signalIgnored(signal)) sigaddset(&plan.ignored, signal);
    }
    plan.modes = signals_->foundModes();
    auto run = std::make_unique<Run>(*signals_, std::move(input->second));
    // No handler of the program's may run in the supervisor, which has
    // none of its state: signals wait until it has put its own in.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &plan.mask);
    const pid_t supervisor = fork();
    if (supervisor == 0) {
      // The program's ends: the pager must see its input end.
      close(run->writing.get());
      close(requests->second.get());
      close(replies->first.get());
      close(status->first.get());
      superviseCommand(plan);
    }
    sigprocmask(SIG_SETMASK, &plan.mask, nullptr);
    if (supervisor < 0) return nullptr;
    run->supervisor = supervisor;
    run->requests = std::move(requests->second);
    run->replies = std::move(replies->first);
    run->status = std::move(status->first);
    run->paging.follow(run->requests.get(), run->replies.get());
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
  CommandEnd end;
  const ssize_t got = retryOnInterrupt([&] { return read(run_->status.get(), &end, sizeof end); });
  // A supervisor gone without a word (killed with the job) leaves the text
  // taken as shown.
  const bool told = got == static_cast<ssize_t>(sizeof end);
  if (!told) end = CommandEnd{};
  const int status = end.status;
  const pid_t supervisor = run_->supervisor;
  run_.reset();
  reapLingering();
  if (told && !end.lingers) {
    // It ends as it tells, and is reaped now rather than left a zombie.
    discard(retryOnInterrupt([&] { return waitpid(supervisor, nullptr, 0); }));
  } else if (waitpid(supervisor, nullptr, WNOHANG) == 0) {
    // It stays while processes the pager left run on, and ends them
    // should the program die first.
    lingering_ = supervisor;
  }
  // The shell's 127 and 126 (no such command, not executable) and any other
  // error status: the text may not have been seen.
  return !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}

}  // namespace webpages
