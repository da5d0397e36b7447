// The signals that matter to a program that changes the terminal's modes.
#ifndef WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
#define WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_

#include <termios.h>

#include <csignal>
#include <string_view>

namespace webpages {

// While one exists, a fatal signal (SIGSEGV, SIGFPE, SIGBUS, SIGABRT) first
// puts the terminal back as it was when this was made, then ends the
// program with that same signal and its usual status, so that no crash
// leaves a shell without echo. A SIGCONT, after a stop, is noted for
// resumed(), and a SIGWINCH for resized(). The line editor's own library
// restores the terminal on SIGINT, SIGTERM and SIGHUP itself.
//
// Only one may exist at a time: a signal handler reaches it through a
// pointer of this file's own.
class TerminalSignals {
 public:
  // Keeps the settings of the terminal that file descriptor `input` reads.
  // Before the program dies, `reset` is written to `output` as well: the
  // sequences that undo modes the editor turns on, such as bracketed paste.
  // REQUIRES: `reset` outlives this.
  TerminalSignals(int input, int output, std::string_view reset);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Returns true once after each SIGCONT: the program was stopped, and
  // whatever was on screen may have been drawn over.
  bool resumed();

  // Returns true once after each SIGWINCH: the window has a new size.
  bool resized();

 private:
  static void onFatalSignal(int signal);
  static void onNote(int signal);

  int input_;
  int output_;
  bool have_modes_ = false;  // the settings could be read
  termios modes_{};
  std::string_view reset_;
  volatile sig_atomic_t continued_ = 0;
  volatile sig_atomic_t resized_ = 0;
  struct sigaction previous_[6] = {};  // of the signals this installs, in order
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
