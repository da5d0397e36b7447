// The command menu over the page list.
#ifndef WEBPAGES_CONSOLE_MENU_H_
#define WEBPAGES_CONSOLE_MENU_H_

#include <functional>
#include <optional>
#include <string_view>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/visible_text.h"
#include "store/web_page_list.h"

namespace webpages {

// The listing of p, as a pager takes it.
struct Listing {
  // Whether the listing, with the lines the menu writes after it up to and
  // including its next prompt, takes more than `rows` rows of a window
  // `columns` wide. Reads no more pages than it takes to tell.
  // REQUIRES: columns > 0
  std::function<bool(std::size_t columns, std::size_t rows)> taller;
  // Writes the listing to `out`, as the menu writes it to the terminal;
  // stops early once `out` has failed.
  std::function<void(ConsoleOutput& out)> write;
};

// How the menu shows stored URLs when its output is a terminal.
struct TerminalDisplay {
  // Each URL is shown as appendVisible() shows it, for this character set.
  Charset charset;
  // When set, the listing of p is offered to it, after the output so far
  // has been flushed; it returns true if it showed the listing (through a
  // pager), and false if the menu must write it as usual.
  std::function<bool(const Listing& listing)> page;
  // When set, returns true once for each time the person asked (Ctrl-C) to
  // stop what the program is doing: a listing written to the terminal then
  // stops at a line end, and the commands read but not yet carried out are
  // dropped.
  std::function<bool()> interrupted;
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
