#include "terminal/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "posix/terminal_again.h"

namespace webpages {

// The menu's seam at a terminal it reads from too: Ctrl-C through the
// terminal's signals, and long listings through the pager, when there is
// one.
class Terminal::Seam final : public TerminalSeam {
 public:
  explicit Seam(TerminalSignals& signals) : signals_(&signals) {}

  Interrupt interrupted() override {
    return signals_->takeInterrupt() ? interrupt_ : Interrupt::NONE;
  }

  std::optional<Window> pagerWindow() override {
    if (pager_ != nullptr) {
      if (const std::optional<winsize> size = pager_->window()) {
        return Window{size->ws_col, size->ws_row};
      }
    }
    return std::nullopt;
  }

  OutputSink* startPager() override {
    assert(pager_ != nullptr);
    return pager_->start();
  }

  bool endPager() override {
    assert(pager_ != nullptr);
    return pager_->finish();
  }

  // REQUIRES: `pager` outlives this.
  void setPager(Pager& pager) { pager_ = &pager; }

  // The line editor reads the menu's lines, and sees what is typed.
  void setLineEditing() { interrupt_ = Interrupt::ON_TYPED_LINE; }

 private:
  TerminalSignals* signals_;
  // The terminal's line mode drops the line being typed at a Ctrl-C.
  Interrupt interrupt_ = Interrupt::ON_EMPTY_LINE;
  Pager* pager_ = nullptr;
};

namespace {

// A description of the terminal at `fd` of the program's own, when the
// one it shares with whoever started it has been left non-blocking; an
// empty one when it blocks or cannot be opened again.
UniqueFd blockingDescriptionOf(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) == 0) return UniqueFd();
  return openTerminalAgain(fd, O_WRONLY);
}

// Whether the terminal can do more than print, from TERM alone: a build
// without line editing has no terminal database to ask.
bool capableTerminal() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

Terminal::Terminal(const CommandLine& command_line, const WebPageList& list, Charset charset)
    : standard_input_(STDIN_FILENO),
      standard_output_(STDOUT_FILENO),
      input_(&standard_input_),
      output_(&standard_output_) {
  if (isatty(STDOUT_FILENO) != 1) return;
  display_ = TerminalDisplay{charset};
  if (isatty(STDIN_FILENO) != 1) return;
  TerminalSignals& signals = signals_.emplace(STDOUT_FILENO);
  // Started in the background, the program writes nothing until it is in
  // front: its prompt would come before the shell's, and, in the
  // terminal's line mode, nothing would draw it again at fg.
  signals.awaitForeground();
  input_ = &line_mode_input_.emplace(STDIN_FILENO, signals);
  seam_ = std::make_unique<Seam>(signals);
  display_->seam = seam_.get();
  if (capableTerminal()) {
    blocking_terminal_ = blockingDescriptionOf(STDOUT_FILENO);
    const int terminal = blocking_terminal_ ? blocking_terminal_.get() : STDOUT_FILENO;
    if (command_line.line_editing) {
      editing_ = openLineEditing(list, terminal, charset, signals);
      if (editing_) {
        input_ = editing_->input.get();
        output_ = editing_->output;
        seam_->setLineEditing();
      }
    }
    if (command_line.paging) {
      const char* const path = std::getenv("PATH");
      const bool have_less = onPath("less", path != nullptr ? path : "/usr/bin:/bin");
      if (std::optional<std::string> command = pagerCommand(&std::getenv, have_less)) {
        seam_->setPager(pager_.emplace(std::move(*command), terminal, signals));
      }
    }
  }
  signals.followInput(*input_);
}

Terminal::~Terminal() = default;

bool Terminal::explains() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

}  // namespace webpages
