// Long listings at a terminal go through the user's pager, as git's and
// psql's do.
#ifndef WEBPAGES_TERMINAL_PAGER_H_
#define WEBPAGES_TERMINAL_PAGER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_output.h"
#include "console/menu.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// The pager's command line (see runPager()), from the environment that
// `variable` reads (a getenv() that returns null for an unset name):
// WEBPAGES_PAGER, else PAGER, else less when `have_less`, else more.
// Returns std::nullopt when the value chosen is empty or "cat", which mean
// no pager.
std::optional<std::string> pagerCommand(
    const std::function<const char*(const char* name)>& variable, bool have_less);

// Whether a program named `name` lies in one of the directories of `path`,
// a value of PATH.
bool onPath(std::string_view name, std::string_view path);

// The words of `command` when it is a simple command that needs no shell:
// words of letters, digits and the marks _ . / , : + @ % ^ = - parted by
// blanks, the first with no = (an assignment). std::nullopt for anything
// else, which the shell must read.
std::optional<std::vector<std::string>> simpleCommandWords(std::string_view command);

// Runs `command` with what `write` writes on its standard input, as it is
// written, the terminal at file descriptor `terminal` on its standard
// output and error, and LESS set to FRX when it is unset (less then quits
// by itself when the text fits, passes the bytes through, and leaves the
// text on screen).
//
// The pager runs in the program's own process group, under
// TerminalSignals::Paging: the shell's job control (Ctrl-Z, fg, bg, kill
// %1) acts on the program and the pager together, and the program never
// moves the terminal's foreground. No pager outlives the program, whatever
// ends it: the pager's process asks for SIGKILL when the program dies. A
// simple command is run without a shell, so that the pager itself is that
// process; any other runs through /bin/sh -c, and a pager the shell forks
// is left, when the program dies, in a group without the terminal, whose
// reads of it fail. This returns once every process of the pager has
// gone, a pager whose shell died (of Ctrl-\, say) included.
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
