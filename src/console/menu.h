// The command menu over the page list.
#ifndef WEBPAGES_CONSOLE_MENU_H_
#define WEBPAGES_CONSOLE_MENU_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/input_source.h"
#include "console/output_sink.h"
#include "console/visible_text.h"
#include "store/web_page_list.h"

namespace webpages {

// The size of a terminal's window, in character cells.
struct Window {
  std::size_t columns;
  std::size_t rows;
};

// What a terminal does for the menu besides taking its output: the console
// declares it and the terminal room implements it. The seam is virtual
// because the console cannot name the room above it; the menu calls it
// before each command it reads, before each URL of a listing it writes to
// the terminal (whose write costs far more), and at most three times more
// for a listing that may go through a pager.
class TerminalSeam {
 public:
  // Tells once for each time the person asked (Ctrl-C) to stop what the
  // program is doing, and NONE when not asked: a listing written to the
  // terminal then stops at a line end, and the commands read but not yet
  // carried out are dropped. ON_EMPTY_LINE means that the terminal's own
  // line mode dropped what was being typed, unseen, so the menu says how
  // to leave once it has dropped those commands.
  virtual Interrupt interrupted() = 0;

  // The window that a listing must fit, with the lines up to and including
  // the next prompt, to be written to the terminal, or std::nullopt when no
  // listing goes through a pager (there is none, or the window's size is
  // unknown). Its columns and rows are more than 0.
  virtual std::optional<Window> pagerWindow() = 0;

  // Starts the pager on the terminal and returns the sink that feeds its
  // input, or nullptr when it could not start. The menu flushes its output
  // first, as the pager draws on the same terminal.
  // REQUIRES: no pager started here runs.
  virtual OutputSink* startPager() = 0;

  // Ends the input of the pager that startPager() started and waits until
  // it has gone. Returns false when the text may not have been shown: the
  // shell could not start the command, or it failed; the menu then writes
  // the listing to the terminal. A pager the person quit early has shown
  // it. REQUIRES: startPager() returned a sink, not ended since.
  virtual bool endPager() = 0;

 protected:
  ~TerminalSeam() = default;
};

// How the menu shows stored URLs when its output is a terminal.
struct TerminalDisplay {
  // Each URL is shown as appendVisible() shows it, for this character set.
  Charset charset;
  // When set, a Ctrl-C stops a listing and drops the commands read ahead,
  // and a long listing may go through a pager; it must outlive the menu.
  TerminalSeam* seam = nullptr;
};

// Runs the menu: writes its prompt, reads a one-letter command (and a URL
// word for i, d, m and w), acts on `list` and answers, until the command q,
// the end of input, or a failure of `out`. At the end of input it writes
// "\n" (nothing after a failed read); a command whose URL never came is not
// carried out. A URL word longer than MAX_URL_LENGTH is dropped whole, with
// a message, and a NUL byte ends a URL's text. With `terminal` set, the
// listing of p is shown for a terminal; without it every byte stored is
// written as it is. A read that the person cut short (Ctrl-C, at a
// terminal) drops the line and the command waiting for its URL, and the menu
// prompt comes again; on an empty command line the menu says how to leave.
void runMenu(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
             const std::optional<TerminalDisplay>& terminal = std::nullopt);

// Ends the line at the end of input, so that what comes after the program
// on a terminal starts on a line of its own. After a failed read nothing
// more is written: the error message is all that follows.
void writeEndOfInput(const ConsoleInput& in, ConsoleOutput& out);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_MENU_H_
