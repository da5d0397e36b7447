// A terminal read in its own line mode, where Ctrl-C cuts a read short.
#ifndef WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_
#define WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_

#include <streambuf>

#include "console/input_source.h"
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
class LineModeInput : public InputSource {
 public:
  // REQUIRES: `signals` outlives this.
  LineModeInput(int fd, TerminalSignals& signals) : fd_(fd), signals_(&signals) {}

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override;

 private:
  int fd_;
  TerminalSignals* signals_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_MODE_INPUT_H_
