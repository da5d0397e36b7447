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
#include "terminal/line_editing.h"
#include "terminal/line_mode_input.h"
#include "terminal/pager.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// Standard input and output as the command line and the terminal allow.
// Where standard output is a terminal, URLs are shown in their visible
// form. Where standard input is one too, Ctrl-C follows the rule of
// interruptEndsProgram(), and lines are read in the terminal's own line
// mode (LineModeInput); and where that terminal can do more than print
// (TERM is set and not "dumb"), long listings go through the user's pager
// unless the command line says --no-pager, and a build with line editing
// edits lines, when the terminal database knows TERM and the charset has
// no shift states, unless it says --no-line-editing. Through a pipe, or
// with output to a file, SIGINT keeps its default action and both streams
// are read and written straight through (FdInput, FdOutput).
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
  class Seam;  // the menu's seam, where standard input is a terminal too

  FdInput standard_input_;
  FdOutput standard_output_;
  // A description of the terminal of the program's own, which blocks,
  // where the one it was given does not: for readline's output and the
  // pager's.
  UniqueFd blocking_terminal_;
  std::optional<TerminalSignals> signals_;
  std::optional<LineModeInput> line_mode_input_;
  std::optional<LineEditing> editing_;
  std::optional<Pager> pager_;
  std::unique_ptr<Seam> seam_;
  InputSource* input_;
  OutputSink* output_;
  std::optional<TerminalDisplay> display_;
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_TERMINAL_H_
