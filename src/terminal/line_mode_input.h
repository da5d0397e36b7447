// A terminal read in its own line mode, where Ctrl-C cuts a read short.
#ifndef WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_
#define WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_

#include <streambuf>

#include "console/input_source.h"
#include "terminal/never_blocking_terminal.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// Reads the terminal at file descriptor `fd` a line at a time, as the
// terminal's line mode hands lines over, waiting for input even where the
// terminal's open file description is non-blocking. A Ctrl-C that comes
// while a read waits ends that read with Interrupt::ON_EMPTY_LINE: the
// terminal has flushed the line being typed and the lines not yet read,
// and the program never sees whether the line held anything, so the menu
// says how to leave. So does a Ctrl-C that came before the read began and
// that no one took (TerminalSignals::takeInterrupt()).
//
// It reads through a NeverBlockingTerminal: a read that blocked after a
// Ctrl-C had flushed the line the wait saw would wait for the next line,
// so that at the count prompt the program would not end until then, and
// past it the Ctrl-C would be taken as one that came while that line was
// carried out.
class LineModeInput : public InputSource {
 public:
  // REQUIRES: `signals` outlives this.
  LineModeInput(int fd, TerminalSignals& signals)
      : fd_(fd), never_blocking_(fd), signals_(&signals) {}

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override;

 private:
  int fd_;
  NeverBlockingTerminal never_blocking_;  // of the terminal at fd_
  TerminalSignals* signals_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_
