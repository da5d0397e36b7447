#include "terminal/pager_supervisor.h"

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "posix/discard.h"
#include "posix/process_tree.h"
#include "posix/signal_disposition.h"

namespace webpages {

namespace {

// The signal the supervisor asks for when its parent, the program, dies.
constexpr int PROGRAM_DIED = SIGUSR2;

// How long the command's processes have to stop, while a stop waits for
// them, before those that have not are sent it again, in nanoseconds.
// Meanwhile the supervisor sleeps but when a child of its own changes
// state: a pager that never stops (more, reading a pipe) costs nothing.
// Not much shorter: a pager whose stop takes a while (a shell's trap) may
// start it over at each one.
constexpr long long STOP_AGAIN_NS = 200'000'000;
constexpr long long NS_PER_SECOND = 1'000'000'000;

// How long the command's processes have to end after SIGTERM, in ticks.
constexpr timespec TICK = {0, 10'000'000};
constexpr int GRACE_TICKS = 50;

// Set by the supervisor's handlers, which it lets run only while it waits.
volatile sig_atomic_t child_changed = 0;
volatile sig_atomic_t program_died = 0;

// For onProgramDied(), which is passed no object.
const SupervisorPlan* active_plan = nullptr;

// Puts the terminal's modes back, where the supervisor's group has the
// terminal. Async-signal-safe.
void putModesBack(const SupervisorPlan& plan) {
  if (!plan.modes || tcgetpgrp(plan.terminal) != getpgrp()) return;
  setDisposition(SIGTTOU, SIG_DFL);
  sigset_t output;
  sigemptyset(&output);
  sigaddset(&output, SIGTTOU);
  sigprocmask(SIG_UNBLOCK, &output, nullptr);
  tcsetattr(plan.terminal, TCSANOW, &*plan.modes);
}

void onChild(int /*signal*/) { child_changed = 1; }

void onProgramDied(int /*signal*/) {
  program_died = 1;
  // In the handler, the moment the supervisor runs again: a shell that
  // started the program and waits for it (bash -c) goes on as soon as it
  // is told, and may soon give up the terminal.
  if (active_plan != nullptr && getppid() != active_plan->program) putModesBack(*active_plan);
}

// In the command's process: its streams, signals and environment, then
// the command itself.
[[noreturn]] void execCommand(const SupervisorPlan& plan, pid_t supervisor) {
#if defined(PR_SET_PDEATHSIG)
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != supervisor) _exit(127);
#else
  static_cast<void>(supervisor);
#endif
  for (int signal = 1; signal < NSIG; ++signal) {
    setDisposition(signal, sigismember(&plan.ignored, signal) == 1 ? SIG_IGN : SIG_DFL);
  }
  sigprocmask(SIG_SETMASK, &plan.mask, nullptr);
  if (dup2(plan.input, STDIN_FILENO) < 0) _exit(127);
  if (plan.terminal != STDOUT_FILENO &&
      (dup2(plan.terminal, STDOUT_FILENO) < 0 || dup2(plan.terminal, STDERR_FILENO) < 0)) {
    _exit(127);
  }
  if (std::getenv("LESS") == nullptr) setenv("LESS", "FRX", 1);
  for (std::size_t i = 0; i < plan.assignments; ++i) putenv(plan.arguments[i]);
  if (plan.through_shell) {
    execv("/bin/sh", plan.arguments.data());
  } else {
    char* const* const words = plan.arguments.data() + plan.assignments;
    execvp(words[0], words);
  }
  _exit(127);
}

// The monotonic clock, in nanoseconds.
long long clockNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * NS_PER_SECOND + now.tv_nsec;
}

// Reaps the supervisor's children that have ended; notes the command's
// status when it is one of them. Returns whether any child is left.
bool reap(pid_t command, int& status, bool& ended) {
  for (;;) {
    int child_status = 0;
    const pid_t got = waitpid(-1, &child_status, WNOHANG);
    if (got > 0) {
      if (got == command) {
        status = child_status;
        ended = true;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return !(got < 0 && errno == ECHILD);
  }
}

// Whether the command's end is to be told, with what reap() found: it
// has ended, and, when it died of a signal (a shell, of Ctrl-\), every
// process it left has gone too, as these may still show the text.
bool endToTell(bool ended, int status, bool children) {
  return ended && (!WIFSIGNALED(status) || !children);
}

// The processes that descend from the supervisor, or the command alone
// where the system does not list them.
std::vector<ProcessState> commandProcesses(pid_t supervisor, pid_t command, bool ended) {
  Descendants found = descendantsOf(supervisor);
  if (!found.known && !ended) found.processes.push_back(ProcessState{command, 'R'});
  return found.processes;
}

// Whether every process of the command has stopped or ended, or waits
// for its children, which have then all stopped or ended too: a shell
// that traps SIGTSTP waits for the command it runs, which has stopped, and
// runs its trap only once that has gone on. When `again`, those that have
// not get SIGTSTP once more, as a person presses Ctrl-Z again: a pager may
// miss one that comes between its look for signals and its wait for a key
// (less does), and stop only at the next.
bool commandStopped(pid_t supervisor, bool again) {
  const Descendants found = descendantsOf(supervisor);
  // Where the system does not list them, the stop is taken as made.
  bool stopped = true;
  for (const ProcessState& process : found.processes) {
    if (process.stoppedOrEnded() || process.waits_for_child) continue;
    stopped = false;
    if (again) discard(kill(process.pid, SIGTSTP));
  }
  return stopped;
}

// Ends every process of the command: SIGTERM first, which a pager acts on
// (less puts the terminal back), then SIGKILL. The modes are put back
// meanwhile too, for a pager that dies without, or sets its own as it ends.
void endCommand(const SupervisorPlan& plan, pid_t supervisor, pid_t command, int& status,
                bool& ended) {
  for (const ProcessState& process : commandProcesses(supervisor, command, ended)) {
    discard(kill(process.pid, SIGTERM));
    if (process.stoppedOrEnded()) discard(kill(process.pid, SIGCONT));
  }
  for (int tick = 0; tick < GRACE_TICKS; ++tick) {
    if (!reap(command, status, ended)) return;
    nanosleep(&TICK, nullptr);
    putModesBack(plan);
  }
  while (reap(command, status, ended)) {
    for (const ProcessState& process : commandProcesses(supervisor, command, ended)) {
      discard(kill(process.pid, SIGKILL));
    }
    nanosleep(&TICK, nullptr);
  }
}

void closeEnd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

void superviseCommand(const SupervisorPlan& plan) {
  // Every signal stays blocked, as the fork left them, but while the
  // supervisor waits, and then only these two: the keyboard's signals
  // and the job's stops are the command's.
  const pid_t self = getpid();
#if defined(PR_SET_PDEATHSIG)
  discard(prctl(PR_SET_PDEATHSIG, PROGRAM_DIED));
#endif
#if defined(PR_SET_CHILD_SUBREAPER)
  discard(prctl(PR_SET_CHILD_SUBREAPER, 1));
#endif
  for (int signal = 1; signal < NSIG; ++signal) setDisposition(signal, SIG_DFL);
  setDisposition(SIGCHLD, &onChild);
  active_plan = &plan;
  setDisposition(PROGRAM_DIED, &onProgramDied);
  if (getppid() != plan.program) program_died = 1;
  sigset_t waiting;
  sigfillset(&waiting);
  sigdelset(&waiting, SIGCHLD);
  sigdelset(&waiting, PROGRAM_DIED);

  const pid_t command = fork();
  if (command == 0) execCommand(plan, self);
  close(plan.input);
  int status = 0;
  bool ended = command < 0;
  if (ended) status = 127 << 8;  // as a shell reports a command it could not run
  bool reported = false;
  int requests = plan.requests;
  int replies = plan.replies;
  int status_end = plan.status;
  int asked = -1;            // the byte of the stop waited for, or -1
  long long stop_again = 0;  // when those that have not stopped get it again
  timespec stop_left{};      // the time until then, the wait's limit
  for (;;) {
    if (program_died != 0) {
      program_died = 0;
      if (getppid() != plan.program) {
        // Put back at once, and again while the pager ends, as it may set
        // its own on the way out.
        putModesBack(plan);
        endCommand(plan, self, command, status, ended);
        putModesBack(plan);
        _exit(0);
      }
    }
    child_changed = 0;
    const bool children = reap(command, status, ended);
    if (!reported && endToTell(ended, status, children)) {
      const CommandEnd end{status, children};
      discard(write(status_end, &end, sizeof end));
      closeEnd(status_end);
      closeEnd(replies);
      closeEnd(requests);
      reported = true;
      asked = -1;
    }
    if (reported && !children) _exit(0);
    if (asked >= 0) {
      // Looked at as the stop is asked for, as a child changes state (the
      // pager, or the shell that runs it, stops), and as the time to stop
      // again comes, which finds what stops later in a shell's pipeline.
      const long long now = clockNow();
      const bool again = now >= stop_again;
      if (again) stop_again = now + STOP_AGAIN_NS;
      // A zombie counts there as stopped, and the command may have ended
      // since the reap above rather than stopped: a pager that quits as
      // the stop comes, or exits on SIGTSTP. Then its end is told, at the
      // top, which the program takes for no stop.
      if (commandStopped(self, again)) {
        const bool left = reap(command, status, ended);
        if (endToTell(ended, status, left)) continue;
        const auto byte = static_cast<unsigned char>(asked);
        discard(write(replies, &byte, 1));
        asked = -1;
      }
      const long long left = stop_again - now;
      stop_left = {static_cast<time_t>(left / NS_PER_SECOND),
                   static_cast<long>(left % NS_PER_SECOND)};
    }
    if (child_changed != 0 || program_died != 0) continue;
    fd_set readable;
    FD_ZERO(&readable);
    if (requests >= 0) FD_SET(requests, &readable);
    const int ready = pselect(requests + 1, &readable, nullptr, nullptr,
                              asked >= 0 ? &stop_left : nullptr, &waiting);
    if (ready > 0 && requests >= 0 && FD_ISSET(requests, &readable)) {
      unsigned char byte = 0;
      const ssize_t got = read(requests, &byte, 1);
      if (got == 1) {
        asked = byte;
        stop_again = clockNow() + STOP_AGAIN_NS;
      }
      if (got == 0) closeEnd(requests);
    }
  }
}

}  // namespace webpages
