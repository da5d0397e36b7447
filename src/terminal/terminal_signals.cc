#include "terminal/terminal_signals.h"

#include <unistd.h>

#include <cassert>
#include <iterator>

namespace webpages {

namespace {

// The one instance, for the handlers, which are passed no object.
TerminalSignals* active_signals = nullptr;

constexpr int HANDLED_SIGNALS[] = {SIGSEGV, SIGFPE, SIGBUS, SIGABRT, SIGCONT, SIGWINCH};

bool noted(int signal) { return signal == SIGCONT || signal == SIGWINCH; }

}  // namespace

TerminalSignals::TerminalSignals(int input, int output, std::string_view reset)
    : input_(input), output_(output), reset_(reset) {
  assert(active_signals == nullptr);
  static_assert(std::size(HANDLED_SIGNALS) == std::size(decltype(previous_){}));
  have_modes_ = tcgetattr(input, &modes_) == 0;
  active_signals = this;
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
    const int signal = HANDLED_SIGNALS[i];
    action.sa_handler = noted(signal) ? &TerminalSignals::onNote : &TerminalSignals::onFatalSignal;
    // A read or write that a noted signal interrupts goes on as if nothing
    // had happened; the editor learns of it through resumed() or resized().
    action.sa_flags = noted(signal) ? SA_RESTART : SA_RESETHAND;
    sigaction(signal, &action, &previous_[i]);
  }
}

TerminalSignals::~TerminalSignals() {
  for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
    sigaction(HANDLED_SIGNALS[i], &previous_[i], nullptr);
  }
  active_signals = nullptr;
}

bool TerminalSignals::resumed() {
  if (continued_ == 0) return false;
  continued_ = 0;
  return true;
}

bool TerminalSignals::resized() {
  if (resized_ == 0) return false;
  resized_ = 0;
  return true;
}

void TerminalSignals::onFatalSignal(int signal) {
  // Only async-signal-safe calls: the program may have died anywhere.
  const TerminalSignals* const self = active_signals;
  if (self != nullptr) {
    if (!self->reset_.empty()) {
      [[maybe_unused]] const ssize_t written =
          write(self->output_, self->reset_.data(), self->reset_.size());
    }
    if (self->have_modes_) tcsetattr(self->input_, TCSADRAIN, &self->modes_);
  }
  // SA_RESETHAND has put the default action back, so the signal, raised
  // again, ends the program once this returns, with the status a shell
  // expects. A fault would recur on return anyway; raising it covers a
  // signal sent by kill.
  static_cast<void>(raise(signal));
}

void TerminalSignals::onNote(int signal) {
  if (active_signals == nullptr) return;
  if (signal == SIGCONT) active_signals->continued_ = 1;
  if (signal == SIGWINCH) active_signals->resized_ = 1;
}

}  // namespace webpages
