// The signals that matter to a program that changes the terminal's modes
// and runs a pager on it.
#ifndef WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
#define WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <optional>
#include <string_view>

#include "posix/signal_disposition.h"

namespace webpages {

// While one exists, a signal that ends the program (SIGSEGV, SIGFPE,
// SIGBUS, SIGABRT, SIGTERM, SIGHUP, SIGQUIT, and SIGINT unless interrupts
// are caught) first ends the pager's processes, if one runs, and puts the
// terminal back as it was when this was made; then the program dies of
// that same signal, with its usual status, so that neither a crash nor a
// kill leaves a shell without echo or a pager reading the shell's keys.
// A signal that was ignored when this was made stays ignored, as under
// nohup. A SIGCONT, after a stop, is noted for resumed(), a SIGWINCH for
// resized(), and a caught SIGINT for interrupted(). The line editor's
// library handles these signals itself while it reads a line, puts the
// terminal in line mode, and then passes them on to these handlers.
//
// Only one may exist at a time: a signal handler reaches it through a
// pointer of this file's own.
class TerminalSignals {
 public:
  // Keeps the settings of the terminal that file descriptor `terminal`
  // reads. Before the program dies, `reset` is written to the terminal as
  // well: the sequences that undo modes the editor turns on, such as
  // bracketed paste.
  TerminalSignals(int terminal, std::string_view reset);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // With `on`, SIGINT is noted for interrupted() instead of ending the
  // program. Off at first.
  void catchInterrupts(bool on);

  // Returns true once after each SIGCONT: the program was stopped, and
  // whatever was on screen may have been drawn over.
  bool resumed();

  // Returns true once after each SIGWINCH: the window has a new size.
  bool resized();

  // Returns true once after each SIGINT caught since the last call.
  bool interrupted();

  // The process group of the pager that runs, which a signal that ends
  // the program ends first; 0 when none runs.
  void setPager(pid_t group) { pager_ = group; }

 private:
  static void onFatalSignal(int signal);
  static void onNote(int signal);

  // Ends the pager's processes and takes the terminal back from them.
  void endPager() const;

  int terminal_;
  bool have_modes_ = false;  // the settings could be read
  termios modes_{};
  std::string_view reset_;
  volatile sig_atomic_t continued_ = 0;
  volatile sig_atomic_t resized_ = 0;
  volatile sig_atomic_t interrupted_ = 0;
  volatile sig_atomic_t pager_ = 0;
  bool interrupts_caught_ = false;
  // Of the signals this handles, in order; none for one ignored at first.
  std::optional<SignalDisposition> dispositions_[10];
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
