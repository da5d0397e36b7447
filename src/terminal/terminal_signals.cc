#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <ctime>
#include <initializer_list>
#include <iterator>

#include "posix/discard.h"
#include "posix/retry.h"

namespace webpages {

namespace {

// The one instance, for the handlers, which are passed no object.
TerminalSignals* active_signals = nullptr;

// The signals of a fault, which the program gets whether they are ignored
// or not: they are handled even when ignored at the start.
constexpr int FAULTS[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The signals that end the program and that readline catches while it
// reads a line.
constexpr int CAUGHT_BY_THE_LINE_EDITOR[] = {SIGTERM, SIGHUP, SIGQUIT, SIGALRM};

// Whether `signal`, left at its default action, ends the program.
bool ends(int signal) {
  switch (signal) {
    case SIGKILL:  // cannot be caught
    case SIGSTOP:
    case SIGTSTP:  // these stop, or are ignored
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

bool isFault(int signal) {
  return std::any_of(std::begin(FAULTS), std::end(FAULTS),
                     [signal](int fault) { return fault == signal; });
}

// The set of `signals`.
sigset_t signalSet(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

// Whether `flag` was set, which it no longer is.
bool taken(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

// Whether the terminal's own driver sent the signal: a key such as Ctrl-C,
// Ctrl-\ or Ctrl-Z, which reaches the whole foreground group.
bool fromKeyboard(const siginfo_t* info) {
#if defined(SI_KERNEL)
  return info != nullptr && info->si_code == SI_KERNEL;
#else
  return info != nullptr && info->si_code != SI_USER && info->si_code != SI_QUEUE;
#endif
}

}  // namespace

TerminalSignals::TerminalSignals(int terminal) : terminal_(terminal) {
  assert(active_signals == nullptr);
  have_modes_ = tcgetattr(terminal, &modes_) == 0;
  if (ttyname_r(terminal, name_.data(), name_.size()) != 0) name_[0] = '\0';
  active_signals = this;
  // A pager that touches the terminal from the background stops the whole
  // group, which must not stop the program on its way out.
  const sigset_t stops = signalSet({SIGTSTP, SIGTTIN, SIGTTOU});
  for (int signal = 1; signal < NSIG; ++signal) {
    const bool noted = signal == SIGCONT || signal == SIGWINCH;
    if (!noted && !ends(signal)) continue;
    // Numbers between the classic signals and the real-time ones that the
    // C library keeps for itself are left alone.
    if (signal > SIGSYS && signal < SIGRTMIN) continue;
    if (!isFault(signal) && signalIgnored(signal)) continue;
    // A read or write that a noted signal interrupts goes on as if nothing
    // had happened; the editor learns of it through resumed() or resized().
    // A Ctrl-C cuts a wait for input short.
    dispositions_[signal].emplace(signal, &TerminalSignals::onSignal, noted ? SA_RESTART : 0,
                                  stops);
  }
}

TerminalSignals::~TerminalSignals() {
  for (auto& disposition : dispositions_) disposition.reset();
  active_signals = nullptr;
}

void TerminalSignals::reclaimEndingSignals() const {
  struct sigaction action = {};
  action.sa_sigaction = &TerminalSignals::onSignal;
  action.sa_flags = SA_SIGINFO;
  action.sa_mask = signalSet({SIGTSTP, SIGTTIN, SIGTTOU});
  for (const int signal : CAUGHT_BY_THE_LINE_EDITOR) {
    if (dispositions_[signal]) sigaction(signal, &action, nullptr);
  }
}

bool TerminalSignals::awaitForeground() const {
  const pid_t foreground = tcgetpgrp(terminal_);
  if (foreground < 0 || foreground == getpgrp()) return true;
  // Setting the foreground to the group that has it changes nothing; from
  // the background the kernel stops the group with SIGTTOU instead, and
  // looks again once it is continued, so that no fg can come between a
  // look and a stop. In an orphaned group it fails at once. SIGTTOU must
  // be neither ignored nor blocked meanwhile: the call would then move
  // the foreground.
  const SignalDisposition stop(SIGTTOU, SIG_DFL);
  const sigset_t output = signalSet({SIGTTOU});
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &output, &before);
  const int result = retryOnInterrupt([this] { return tcsetpgrp(terminal_, getpgrp()); });
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result == 0;
}

bool TerminalSignals::resumed() { return taken(continued_); }

bool TerminalSignals::resized() { return taken(resized_); }

void TerminalSignals::endProgram(int signal) const {
  // Only async-signal-safe calls: the program may have died anywhere.
  // Output stopped with Ctrl-S must not hold the program up: the reset is
  // written only if the terminal takes it at once, and the modes are set
  // without waiting for the output to drain.
  if (tcgetpgrp(terminal_) == getpgrp()) {
    const int never_blocking =
        reset_.empty() || name_[0] == '\0'
            ? -1
            : open(name_.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (never_blocking >= 0) discard(write(never_blocking, reset_.data(), reset_.size()));
    if (have_modes_) tcsetattr(terminal_, TCSANOW, &modes_);
  }
  // Raised again with its default action, the signal ends the program
  // once the handler returns, with the status a shell expects. A fault
  // would recur on return anyway; raising it covers one sent by kill.
  setDisposition(signal, SIG_DFL);
  discard(raise(signal));
}

void TerminalSignals::onSignal(int signal, siginfo_t* info, void* /*context*/) {
  TerminalSignals* const self = active_signals;
  if (self == nullptr) return;
  switch (signal) {
    case SIGCONT:
      self->continued_ = 1;
      self->continues_ = 1;
      return;
    case SIGWINCH:
      self->resized_ = 1;
      return;
    case SIGINT:
      if (self->paging_ != 0) return;  // the pager's
      if (self->input_ != nullptr && !interruptEndsProgram(self->input_->awaiting())) {
        self->interrupts_ = self->interrupts_ == INT_MAX ? 0 : self->interrupts_ + 1;
        return;
      }
      break;
    case SIGQUIT:
      if (self->paging_ != 0 && fromKeyboard(info)) return;  // the pager's
      break;
    default:
      break;
  }
  self->endProgram(signal);
}

void TerminalSignals::onStop(int /*signal*/, siginfo_t* info, void* /*context*/) {
  // One stop at a time: a SIGTSTP that comes meanwhile, from the pager
  // say, is dropped rather than left to stop the program again once it
  // is continued. SIGTSTP stays blocked while the handler runs.
  setDisposition(SIGTSTP, SIG_IGN);
  const int saved_errno = errno;
  TerminalSignals* const self = active_signals;
  if (self != nullptr) self->continues_ = 0;
  // The keyboard stops the whole group by itself; a SIGTSTP sent to the
  // program alone is passed on to the group, which the program leaves
  // out.
  if (!fromKeyboard(info)) discard(kill(0, SIGTSTP));
  // The shell takes the terminal back once the program has stopped, and
  // the pager must have put its modes back and stopped reading first.
  const bool pager_ended = self != nullptr && !self->pagerStops();
  // A job the shell has continued meanwhile, as it may once a process of
  // the job other than the program has stopped, goes on.
  if (!pager_ended && self != nullptr && self->continues_ == 0) {
    self->stopUntilContinued();
  } else {
    setDisposition(SIGTSTP, SIG_IGN);  // drops those that came meanwhile
  }
  setDisposition(SIGTSTP, &TerminalSignals::onStop, SA_RESTART);
  errno = saved_errno;
}

void TerminalSignals::stopUntilContinued() const {
  // Stopped by SIGTSTP itself, which the shell reports as a stop, but with
  // SIGTSTP blocked again as soon as the program runs on: a Ctrl-Z that
  // comes once the job is continued, before onStop() is back, waits for
  // it and stops the job again, rather than stopping the program alone by
  // the default action while the pager goes on reading the terminal. The
  // SIGCONT's handler runs first, the lower signal, and sigsuspend() blocks
  // SIGTSTP again as it returns. The SIGTSTPs that came before it are the
  // one stop, and the SIGCONT drops any left. (One that comes before the
  // program has run at all drops the SIGCONT in turn, and stops it here
  // again by the default action.)
  struct sigaction note = {};
  note.sa_sigaction = &TerminalSignals::onSignal;
  note.sa_flags = SA_SIGINFO | SA_RESTART;
  note.sa_mask = signalSet({SIGTSTP, SIGTTIN, SIGTTOU});
  struct sigaction found = {};
  sigaction(SIGCONT, &note, &found);  // even where SIGCONT was ignored at the start
  setDisposition(SIGTSTP, SIG_DFL);
  discard(raise(SIGTSTP));  // blocked: it waits for the suspend below
  sigset_t stopping;
  sigprocmask(SIG_SETMASK, nullptr, &stopping);
  sigdelset(&stopping, SIGTSTP);
  sigdelset(&stopping, SIGCONT);
  while (continues_ == 0) sigsuspend(&stopping);  // the program stops here until it is continued
  sigaction(SIGCONT, &found, nullptr);
}

bool TerminalSignals::pagerStops() {
  const int requests = requests_;
  const int replies = replies_;
  if (requests < 0 || replies < 0) return true;
  stops_ = (stops_ + 1) & 0xFF;
  const auto asked = static_cast<unsigned char>(stops_);
  if (retryOnInterrupt([&] { return write(requests, &asked, 1); }) != 1) return false;
  for (;;) {
    pollfd ready{replies, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) {
      // A job continued meanwhile goes on, stopped or not.
      if (errno == EINTR && continues_ == 0) continue;
      return errno == EINTR;
    }
    unsigned char reply = 0;
    const ssize_t got = read(replies, &reply, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // the pager has ended
    if (reply == asked) return true;
    // The answer to a stop given up earlier.
  }
}

TerminalSignals::Paging::Paging(TerminalSignals& signals)
    : signals_(&signals),
      no_sigpipe_(SIGPIPE, SIG_IGN),
      stop_together_(SIGTSTP, &TerminalSignals::onStop, SA_RESTART, signalSet({})) {
  assert(signals.paging_ == 0);
  have_modes_ = tcgetattr(signals.terminal_, &modes_) == 0;
  signals.paging_ = 1;
}

TerminalSignals::Paging::~Paging() {
  const int terminal = signals_->terminal_;
  // A pager may leave the modes changed; a job sent to the background
  // while it paged may not set them.
  if (have_modes_ && tcgetpgrp(terminal) == getpgrp()) tcsetattr(terminal, TCSADRAIN, &modes_);
  signals_->paging_ = 0;
  signals_->requests_ = -1;
  signals_->replies_ = -1;
}

}  // namespace webpages
