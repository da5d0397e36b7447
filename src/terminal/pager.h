// Long listings at a terminal go through the user's pager, as git's and
// psql's do.
#ifndef WEBPAGES_TERMINAL_PAGER_H_
#define WEBPAGES_TERMINAL_PAGER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/visible_text.h"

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

// The rows of a window `columns` wide that `text` takes: each line, counted
// in characters of `charset`, wraps at the window's edge; the line after
// the last line end counts when it is not empty.
// REQUIRES: columns > 0
std::size_t wrappedRows(std::string_view text, std::size_t columns, Charset charset);

// Runs `command` with `text` on its standard input, the terminal on its
// standard output and error, and LESS set to FRX when it is unset (less
// then quits by itself when the text fits, passes the bytes through, and
// leaves the text on screen). The program ignores SIGINT while the pager
// runs, so that Ctrl-C goes to the pager alone, and puts the settings of
// the terminal that `terminal` reads back as they were when it ends.
// Returns false when the text may not have been shown: the shell could not
// start the command (status 127 or 126), or it ended with another error
// status. A pager that the person quits early has shown it.
bool runPager(const std::string& command, std::string_view text, int terminal);

// Pages listings taller than the window of the terminal at file
// descriptor `terminal`, through `command`.
class Pager {
 public:
  Pager(std::string command, int terminal, Charset charset);

  // Shows `text` through the pager when it takes more rows than the window
  // has (wrappedRows()). Returns false when it did not: the text fits, the
  // window's size is unknown, or runPager() failed; the caller then writes
  // the text itself.
  bool show(std::string_view text) const;

 private:
  std::string command_;
  int terminal_;
  Charset charset_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PAGER_H_
