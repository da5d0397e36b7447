// The signals that matter to a program that reads a terminal, changes its
// modes and runs a pager on it.
#ifndef WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
#define WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <csignal>
#include <optional>
#include <string_view>

#include "console/input_source.h"
#include "posix/signal_disposition.h"

namespace webpages {

// Who owns the terminal when. The shell gives the terminal's foreground to
// the job, the program's process group, and takes it back; the program
// never moves it, and its pager runs in the same group, so Ctrl-Z, fg, bg
// and kill %1 act on the whole job. Within the job the line editor owns the
// terminal's modes while it reads a line (readline sets them and puts them
// back), and the pager while it runs (see Paging, which puts back what the
// pager left). When the program dies of a signal, the modes found at the
// start are put back, but only while the program's group has the
// terminal: after kill %1 the shell has it, in modes of its own.
//
// While one exists, every signal whose default action ends the program
// (SIGHUP, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM, the real-time signals, a
// crash, ...) first puts the terminal back as said, then ends the program
// by that same signal, so that the shell reports the true cause. A signal
// that was ignored when this was made stays ignored, as under nohup, but
// for a fault's (SIGSEGV, SIGABRT, ...), which comes all the same. A
// SIGCONT is noted for resumed() and a SIGWINCH for resized(). SIGINT
// follows the Ctrl-C rule of interruptEndsProgram().
//
// Only one may exist at a time: a signal handler reaches it through a
// pointer of this file's own.
class TerminalSignals {
 public:
  // Keeps the modes of the terminal at file descriptor `terminal`.
  explicit TerminalSignals(int terminal);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // The source whose awaiting() the Ctrl-C rule reads; none at first, and
  // then Ctrl-C ends the program. REQUIRES: `input` outlives this.
  void followInput(const InputSource& input) { input_ = &input; }

  // `reset` is written to the terminal before its modes are put back as
  // the program dies: what undoes modes the line editor turns on, such as
  // bracketed paste. REQUIRES: the text outlives this.
  void setReset(std::string_view reset) { reset_ = reset; }

  // Puts the program's own handlers back for the signals that end it and
  // that the line editor's library catches itself while it reads a line
  // (SIGTERM, SIGHUP, SIGQUIT, SIGALRM), so that they end the program at
  // once, output stopped (Ctrl-S) or not: the library's handlers put the
  // terminal back with writes that wait for the output to go.
  void reclaimEndingSignals() const;

  // Waits until the program's process group has the terminal, stopped
  // meanwhile, as a job is that touches its terminal from the background:
  // a program started or continued there takes nothing of the terminal
  // (its modes, say) until it is in the foreground. Returns true once it
  // is, or when the terminal is not the program's controlling one; false
  // for an orphaned group, which no stop would bring to the foreground.
  bool awaitForeground() const;

  // The terminal's modes when this was made, before the program changed
  // them; std::nullopt when they could not be read.
  std::optional<termios> foundModes() const {
    return have_modes_ ? std::optional<termios>(modes_) : std::nullopt;
  }

  // Returns true once after each SIGCONT: the program was stopped, and
  // whatever was on screen may have been drawn over.
  bool resumed();

  // Returns true once after each SIGWINCH: the window has a new size.
  bool resized();

  // Whether resumed() or resized() would return true now; takes nothing.
  bool noted() const { return continued_ != 0 || resized_ != 0; }

  // How many Ctrl-Cs (SIGINTs) have been noted so far, for a reader that
  // compares it with the count it saw last. Wraps around.
  int interrupts() const { return interrupts_; }

  // Returns true once for each Ctrl-C: whoever looks first, the menu
  // between commands or the input while it reads, acts on it.
  bool takeInterrupt() {
    const int now = interrupts_;
    if (now == taken_) return false;
    taken_ = now;
    return true;
  }

  // While one exists, a pager runs on the terminal in the program's
  // process group: the keyboard's SIGINT and SIGQUIT are the pager's and
  // leave the program as it is, a SIGPIPE from the pager's pipe ends
  // nothing, and a SIGTSTP sent to the program alone stops the whole group,
  // pager included, as one from the keyboard does. When it goes, the
  // terminal's modes are put back as they were when it was made, should
  // the pager have left others.
  class Paging {
   public:
    // REQUIRES: no other Paging exists.
    explicit Paging(TerminalSignals& signals);
    ~Paging();
    Paging(const Paging&) = delete;
    Paging& operator=(const Paging&) = delete;

    // The pipe ends to the pager's supervisor: a stop of the program
    // writes a byte to `requests` and waits, without a time limit, for it
    // to come back on `replies`, once every process of the pager has
    // stopped (put its modes back and stopped reading). A pager that ends
    // instead (`replies` ends) means no stop. REQUIRES: both stay open
    // while this exists.
    void follow(int requests, int replies) {
      signals_->requests_ = requests;
      signals_->replies_ = replies;
    }

   private:
    TerminalSignals* signals_;
    bool have_modes_ = false;
    termios modes_{};
    SignalDisposition no_sigpipe_;
    SignalDisposition stop_together_;
  };

 private:
  static void onSignal(int signal, siginfo_t* info, void* context);
  static void onStop(int signal, siginfo_t* info, void* context);

  // Stops the program by SIGTSTP, with SIGTSTP blocked, and returns once
  // it is continued. Async-signal-safe.
  void stopUntilContinued() const;

  // Asks the pager's supervisor, if a pager runs, to tell once the pager
  // has stopped, and waits for it. Returns false when the pager ended
  // instead. Async-signal-safe.
  bool pagerStops();

  // Puts the terminal back, when the program's group has it, and ends the
  // program by `signal`. Async-signal-safe.
  void endProgram(int signal) const;

  int terminal_;
  // The terminal's file name, for a description of it that never blocks,
  // opened as the program dies; empty when it has none.
  std::array<char, 256> name_{};
  bool have_modes_ = false;  // the modes could be read
  termios modes_{};
  std::string_view reset_;
  const InputSource* input_ = nullptr;
  volatile sig_atomic_t continued_ = 0;
  volatile sig_atomic_t continues_ = 0;  // a SIGCONT came while onStop() ran
  volatile sig_atomic_t resized_ = 0;
  volatile sig_atomic_t interrupts_ = 0;
  int taken_ = 0;  // interrupts_ when takeInterrupt() last said true
  volatile sig_atomic_t paging_ = 0;
  // The pipe ends to the pager's supervisor, while it pages; -1 for none.
  volatile sig_atomic_t requests_ = -1;
  volatile sig_atomic_t replies_ = -1;
  volatile sig_atomic_t stops_ = 0;  // the byte of the last stop asked about
  // Of each signal by its number; none for one left as it was.
  std::array<std::optional<SignalDisposition>, NSIG> dispositions_;
};

// The one Ctrl-C rule wherever standard input and output are both a
// terminal: until the menu prompt has been written, nothing is stored and
// Ctrl-C ends the program, with the status of SIGINT; from then on it
// never does, with line editing or without, and drops what is half done.
constexpr bool interruptEndsProgram(Awaiting awaiting) { return awaiting == Awaiting::COUNT; }

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_TERMINAL_SIGNALS_H_
