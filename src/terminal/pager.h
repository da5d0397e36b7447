// Long listings at a terminal go through the user's pager, as git's and
// psql's do.
#ifndef WEBPAGES_TERMINAL_PAGER_H_
#define WEBPAGES_TERMINAL_PAGER_H_

#include <sys/ioctl.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/output_sink.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// The pager's command line (see Pager), from the environment that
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
// blanks, where leading assignments (NAME=value, for the command's
// environment) may come before the command's first word, which holds no
// =. std::nullopt for anything else, which the shell must read.
std::optional<std::vector<std::string>> simpleCommandWords(std::string_view command);

// Runs the user's pager on the terminal at file descriptor `terminal`, for
// one listing at a time: start() gives the sink that feeds its standard
// input, and finish() waits for it.
//
// The pager has the terminal on its standard output and error, and LESS
// set to FRX when it is unset (less then quits by itself when the text
// fits, passes the bytes through, and leaves the text on screen). It runs
// in the program's own process group, under TerminalSignals::Paging: the
// shell's job control (Ctrl-Z, fg, bg, kill %1) acts on the program and
// the pager together, and the program never moves the terminal's
// foreground. A simple command is run without a shell, and any other
// through /bin/sh -c. Each pager runs under a supervisor of its own (see
// superviseCommand()), the program's child, so that no process of the
// pager's command outlives the program, whatever ends it, SIGKILL
// included.
class Pager {
 public:
  // REQUIRES: `signals` outlives this.
  Pager(std::string command, int terminal, TerminalSignals& signals);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // The terminal's window, or std::nullopt when it does not tell its size.
  std::optional<winsize> window() const;

  // Starts the pager and returns the sink that writes its standard input,
  // as it is given (a pager quit early fails the writes with EPIPE), or
  // nullptr when it could not start. REQUIRES: no pager started here runs.
  OutputSink* start();

  // Ends the pager's input and returns once the pager's command has ended
  // (the shell, or the program it is), without waiting for what it leaves
  // running; when that shell died of a signal (of Ctrl-\, say), once every
  // process it left has gone too, as these may still show the text. Returns
  // false when the text may not have been shown: the shell could not start
  // the command (status 127 or 126), or it ended with another error
  // status. A pager that the person quits early has shown it.
  // REQUIRES: start() returned a sink, and finish() has not been called
  // since.
  bool finish();

 private:
  struct Run;  // one pager, from its start to its end

  std::string command_;
  int terminal_;
  TerminalSignals* signals_;
  std::unique_ptr<Run> run_;
  // The supervisor of a pager that has ended but left processes running,
  // which it ends should the program die; reaped once it has gone.
  pid_t lingering_ = -1;

  // Reaps lingering_ if it has gone.
  void reapLingering();
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PAGER_H_
