#include "terminal/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#if WEBPAGES_HAVE_READLINE
#include "terminal/line_editor.h"
#include "terminal/pager.h"
#endif

namespace webpages {

#if WEBPAGES_HAVE_READLINE
struct Terminal::Editing {
  std::unique_ptr<LineEditor> editor;  // null in a charset with shift states
  std::optional<Pager> pager;
};

namespace {

// Line editing needs a terminal that can do more than print.
bool capableTerminal() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Whether the locale's charset is a multibyte one with shift states, as
// TCVN5712-1 is (EUC-JP and GB18030 are not): readline, drawing a prompt
// in it, loops for ever in mbrtowc(), so that lines are read in line mode
// there.
bool statefulMultibyte() { return MB_CUR_MAX > 1 && std::mblen(nullptr, 0) != 0; }

}  // namespace
#else
struct Terminal::Editing {};
#endif

// The menu's seam at a terminal it reads from too: Ctrl-C through the
// terminal's signals, and long listings through the pager, when there is
// one.
class Terminal::Seam final : public TerminalSeam {
 public:
  explicit Seam(TerminalSignals& signals) : signals_(&signals) {}

  bool interrupted() override { return signals_->takeInterrupt(); }

  std::optional<Window> pagerWindow() override {
#if WEBPAGES_HAVE_READLINE
    if (pager_ != nullptr) {
      if (const std::optional<winsize> size = pager_->window()) {
        return Window{size->ws_col, size->ws_row};
      }
    }
#endif
    return std::nullopt;
  }

  OutputSink* startPager() override {
#if WEBPAGES_HAVE_READLINE
    assert(pager_ != nullptr);
    return pager_->start();
#else
    return nullptr;
#endif
  }

  bool endPager() override {
#if WEBPAGES_HAVE_READLINE
    assert(pager_ != nullptr);
    return pager_->finish();
#else
    return false;
#endif
  }

#if WEBPAGES_HAVE_READLINE
  // REQUIRES: `pager` outlives this.
  void setPager(Pager& pager) { pager_ = &pager; }
#endif

 private:
  TerminalSignals* signals_;
#if WEBPAGES_HAVE_READLINE
  Pager* pager_ = nullptr;
#endif
};

namespace {

// A description of the terminal at `fd` of the program's own, when the
// one it shares with whoever started it has been left non-blocking; an
// empty one when it blocks or cannot be opened again.
UniqueFd blockingDescriptionOf(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) == 0) return UniqueFd();
  const char* const name = ttyname(fd);
  if (name == nullptr) return UniqueFd();
  return UniqueFd(open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC));
}

}  // namespace

Terminal::Terminal([[maybe_unused]] const CommandLine& command_line,
                   [[maybe_unused]] const WebPageList& list, Charset charset)
    : standard_input_(STDIN_FILENO),
      standard_output_(STDOUT_FILENO),
      input_(&standard_input_),
      output_(&standard_output_) {
  if (isatty(STDOUT_FILENO) != 1) return;
  display_ = TerminalDisplay{charset};
  if (isatty(STDIN_FILENO) != 1) return;
  TerminalSignals& signals = signals_.emplace(STDOUT_FILENO);
  input_ = &line_mode_input_.emplace(STDIN_FILENO, signals);
  seam_ = std::make_unique<Seam>(signals);
  display_->seam = seam_.get();
  blocking_terminal_ = blockingDescriptionOf(STDOUT_FILENO);
  [[maybe_unused]] const int terminal =
      blocking_terminal_ ? blocking_terminal_.get() : STDOUT_FILENO;
#if WEBPAGES_HAVE_READLINE
  if (command_line.line_editing && capableTerminal()) {
    const bool stateful = statefulMultibyte();
    auto editor = stateful ? nullptr : LineEditor::open(list, terminal, charset, signals);
    if (editor || stateful) {
      editing_ = std::make_unique<Editing>();
      Editing& editing = *editing_;
      editing.editor = std::move(editor);
      if (editing.editor) {
        input_ = editing.editor.get();
        output_ = &editing.editor->output();
      }
      const char* const path = std::getenv("PATH");
      const bool have_less = onPath("less", path != nullptr ? path : "/usr/bin:/bin");
      std::optional<std::string> command = pagerCommand(&std::getenv, have_less);
      if (command && command_line.paging) {
        seam_->setPager(editing.pager.emplace(std::move(*command), terminal, signals));
      }
    }
  }
#endif
  signals.followInput(*input_);
}

Terminal::~Terminal() = default;

bool Terminal::explains() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

}  // namespace webpages
