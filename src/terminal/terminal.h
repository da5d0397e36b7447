// The program's standard streams, set up for the terminal they may be.
#ifndef WEBPAGES_TERMINAL_TERMINAL_H_
#define WEBPAGES_TERMINAL_TERMINAL_H_

#include <memory>
#include <optional>

#include "console/command_line.h"
#include "console/input_source.h"
#include "console/menu.h"
#include "console/visible_text.h"
#include "posix/unique_fd.h"
#include "store/web_page_list.h"
#include "terminal/fd_streams.h"
#include "terminal/line_mode_input.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// Standard input and output as the command line and the terminal allow.
// Where both are a terminal that can do more than print (TERM is set, not
// "dumb", and known to the terminal database), a build with line editing
// edits lines unless the command line says --no-line-editing, and then
// long listings go through the user's pager unless it says --no-pager. In
// a multibyte charset with shift states, which readline cannot draw, lines
// are read in line mode, and long listings still go through the pager.
// Where standard output is a terminal, URLs are shown in their visible
// form, in every build. Where both are a terminal, Ctrl-C follows the rule
// of interruptEndsProgram(), with line editing or without (a build without
// it included), and lines not edited are read in the terminal's own line
// mode (LineModeInput); through a pipe, or with output to a file, SIGINT
// keeps its default action and both streams are read and written straight
// through (FdInput, FdOutput).
class Terminal {
 public:
  // `list` feeds Tab completion and must outlive this; `charset` is the
  // locale's.
  Terminal(const CommandLine& command_line, const WebPageList& list, Charset charset);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  InputSource& input() { return *input_; }
  OutputSink& output() { return *output_; }

  // How the menu shows URLs, or std::nullopt when standard output is no
  // terminal. Its seam is set where standard input is a terminal too, and
  // pages long listings where there is a pager; it lives as long as this.
  const std::optional<TerminalDisplay>& display() const { return display_; }

  // Whether a person reads standard error at a terminal while typing at
  // one: standard input and standard error are both terminals. Reasons
  // for what the program does go there then.
  static bool explains();

 private:
  struct Editing;  // the line editor and the pager, where they are built
  class Seam;      // the menu's seam, where standard input is a terminal too

  FdInput standard_input_;
  FdOutput standard_output_;
  // A description of the terminal of the program's own, which blocks,
  // where the one it was given does not: for readline's output and the
  // pager's.
  UniqueFd blocking_terminal_;
  std::optional<TerminalSignals> signals_;
  std::optional<LineModeInput> line_mode_input_;
  std::unique_ptr<Editing> editing_;
  std::unique_ptr<Seam> seam_;
  InputSource* input_;
  OutputSink* output_;
  std::optional<TerminalDisplay> display_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_TERMINAL_H_
