#include "terminal/terminal_signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <ctime>
#include <iterator>
#include <type_traits>

#include "posix/discard.h"
#include "posix/foreground.h"

namespace webpages {

namespace {

// The one instance, for the handlers, which are passed no object.
TerminalSignals* active_signals = nullptr;

constexpr int HANDLED_SIGNALS[] = {SIGSEGV, SIGFPE,  SIGBUS, SIGABRT, SIGTERM,
                                   SIGHUP,  SIGQUIT, SIGINT, SIGCONT, SIGWINCH};
constexpr std::size_t INTERRUPT = 7;  // SIGINT's place in HANDLED_SIGNALS

bool noted(int signal) { return signal == SIGCONT || signal == SIGWINCH; }

// Whether `flag` was set, which it no longer is.
bool taken(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

// Whether a signal ignored at the start stays ignored: those a person or a
// parent sends, not those of a fault.
bool keepsIgnored(int signal) {
  return signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT || signal == SIGINT;
}

}  // namespace

TerminalSignals::TerminalSignals(int terminal, std::string_view reset)
    : terminal_(terminal), reset_(reset) {
  assert(active_signals == nullptr);
  static_assert(std::size(HANDLED_SIGNALS) == std::extent_v<decltype(dispositions_)>);
  static_assert(HANDLED_SIGNALS[INTERRUPT] == SIGINT);
  have_modes_ = tcgetattr(terminal, &modes_) == 0;
  active_signals = this;
  for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
    const int signal = HANDLED_SIGNALS[i];
    if (keepsIgnored(signal) && signalIgnored(signal)) continue;
    // A read or write that a noted signal interrupts goes on as if nothing
    // had happened; the editor learns of it through resumed() or resized().
    if (noted(signal)) {
      dispositions_[i].emplace(signal, &TerminalSignals::onNote, SA_RESTART);
    } else {
      dispositions_[i].emplace(signal, &TerminalSignals::onFatalSignal, SA_RESETHAND);
    }
  }
}

TerminalSignals::~TerminalSignals() {
  for (auto& disposition : dispositions_) disposition.reset();
  active_signals = nullptr;
}

void TerminalSignals::catchInterrupts(bool on) {
  const auto& interrupt = dispositions_[INTERRUPT];
  if (!interrupt || on == interrupts_caught_) return;
  interrupts_caught_ = on;
  if (on) {
    interrupt->change(&TerminalSignals::onNote, SA_RESTART);
  } else {
    interrupt->change(&TerminalSignals::onFatalSignal, SA_RESETHAND);
  }
}

bool TerminalSignals::resumed() { return taken(continued_); }

bool TerminalSignals::resized() { return taken(resized_); }

bool TerminalSignals::interrupted() { return taken(interrupted_); }

void TerminalSignals::endPager() const {
  const pid_t group = pager_;
  if (group <= 0) return;
  // A stopped pager must run to die of SIGTERM. The group's leader is the
  // program's child; once it has gone, or after a second, whatever is left
  // of the group is killed.
  kill(-group, SIGTERM);
  kill(-group, SIGCONT);
  constexpr timespec TICK = {0, 10'000'000};
  for (int tick = 0; tick < 100 && waitpid(group, nullptr, WNOHANG) == 0; ++tick) {
    nanosleep(&TICK, nullptr);
  }
  kill(-group, SIGKILL);
  giveTerminal(terminal_, getpgrp());
}

void TerminalSignals::onFatalSignal(int signal) {
  // Only async-signal-safe calls: the program may have died anywhere.
  const TerminalSignals* const self = active_signals;
  if (self != nullptr) {
    self->endPager();
    if (!self->reset_.empty())
      discard(write(self->terminal_, self->reset_.data(), self->reset_.size()));
    if (self->have_modes_) tcsetattr(self->terminal_, TCSADRAIN, &self->modes_);
  }
  // SA_RESETHAND has put the default action back, so the signal, raised
  // again, ends the program once this returns, with the status a shell
  // expects. A fault would recur on return anyway; raising it covers a
  // signal sent by kill.
  discard(raise(signal));
}

void TerminalSignals::onNote(int signal) {
  if (active_signals == nullptr) return;
  if (signal == SIGCONT) active_signals->continued_ = 1;
  if (signal == SIGWINCH) active_signals->resized_ = 1;
  if (signal == SIGINT) active_signals->interrupted_ = 1;
}

}  // namespace webpages
