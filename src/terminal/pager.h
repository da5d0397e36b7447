// Long listings at a terminal go through the user's pager, as git's and
// psql's do.
#ifndef WEBPAGES_TERMINAL_PAGER_H_
#define WEBPAGES_TERMINAL_PAGER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_output.h"
#include "console/menu.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// The pager's command line, run by /bin/sh -c, from the environment that
// `variable` reads (a getenv() that returns null for an unset name):
// WEBPAGES_PAGER, else PAGER, else less when `have_less`, else more.
// Returns std::nullopt when the value chosen is empty or "cat", which mean
// no pager.
std::optional<std::string> pagerCommand(
    const std::function<const char*(const char* name)>& variable, bool have_less);

// Whether a program named `name` lies in one of the directories of `path`,
// a value of PATH.
bool onPath(std::string_view name, std::string_view path);

// Runs `command` with what `write` writes on its standard input, as it is
// written, the terminal at file descriptor `terminal` on its standard
// output and error, and LESS set to FRX when it is unset (less then quits
// by itself when the text fits, passes the bytes through, and leaves the
// text on screen).
//
// The pager runs in a process group of its own, which has the terminal
// while it runs: Ctrl-C and Ctrl-\ go to it alone. When it stops (Ctrl-Z),
// the program takes the terminal back and stops too, and gives it back to
// the pager when it is resumed. `signals` knows the group, so that a signal
// that ends the program ends the pager first. When the pager ends, the
// terminal's settings are put back as they were.
//
// Returns false when the text may not have been shown: the pager could not
// be started, the shell could not start the command (status 127 or 126),
// or it ended with another error status. A pager that the person quits
// early has shown it.
bool runPager(const std::string& command, const std::function<void(ConsoleOutput& out)>& write,
              int terminal, TerminalSignals& signals);

// Pages listings taller than the window of the terminal at file
// descriptor `terminal`, through `command`.
class Pager {
 public:
  // REQUIRES: `signals` outlives this.
  Pager(std::string command, int terminal, TerminalSignals& signals);

  // Shows `listing` through the pager when it is taller than the window.
  // Returns false when it did not: the listing fits, the window's size is
  // unknown, or runPager() failed; the caller then writes the listing
  // itself.
  bool show(const Listing& listing) const;

 private:
  std::string command_;
  int terminal_;
  TerminalSignals* signals_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PAGER_H_
