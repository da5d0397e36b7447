#include "terminal/terminal.h"

#include <unistd.h>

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
  std::unique_ptr<LineEditor> editor;
  std::optional<Pager> pager;
};

namespace {

// Line editing needs a terminal on both sides that can do more than print.
bool atCapableTerminal() {
  const char* const term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace
#else
struct Terminal::Editing {};
#endif

Terminal::Terminal([[maybe_unused]] const CommandLine& command_line,
                   [[maybe_unused]] const WebPageList& list, Charset charset)
    : standard_input_(STDIN_FILENO),
      standard_output_(STDOUT_FILENO),
      input_(&standard_input_),
      output_(&standard_output_) {
  if (isatty(STDOUT_FILENO) == 1) display_ = TerminalDisplay{charset, nullptr, nullptr};
#if WEBPAGES_HAVE_READLINE
  if (!command_line.line_editing || !atCapableTerminal()) return;
  auto editor = LineEditor::open(list, STDOUT_FILENO, charset);
  if (!editor) return;
  editing_ = std::make_unique<Editing>();
  Editing& editing = *editing_;
  editing.editor = std::move(editor);
  input_ = editing.editor.get();
  output_ = &editing.editor->output();
  TerminalSignals& signals = editing.editor->signals();
  display_->interrupted = [&signals] { return signals.interrupted(); };
  if (!command_line.paging) return;
  const char* const path = std::getenv("PATH");
  const bool have_less = onPath("less", path != nullptr ? path : "/usr/bin:/bin");
  if (auto command = pagerCommand(&std::getenv, have_less)) {
    editing.pager.emplace(std::move(*command), STDOUT_FILENO, signals);
    const Pager& pager = *editing.pager;
    display_->page = [&pager](const Listing& listing) { return pager.show(listing); };
  }
#endif
}

Terminal::~Terminal() = default;

bool Terminal::explains() { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

}  // namespace webpages
