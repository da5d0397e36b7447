// Line editing at a terminal, where the build has it: the one part of the
// terminal that needs GNU readline. line_editing.cc opens the line editor
// (LineEditor); in a build without readline, line_editing_none.cc stands
// in for it.
#ifndef WEBPAGES_TERMINAL_LINE_EDITING_H_
#define WEBPAGES_TERMINAL_LINE_EDITING_H_

#include <memory>
#include <optional>

#include "console/input_source.h"
#include "console/output_sink.h"
#include "console/visible_text.h"
#include "store/web_page_list.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// A line editor at the terminal: its input and the output that must go
// through it.
struct LineEditing {
  std::unique_ptr<InputSource> input;  // reads standard input a line at a time
  OutputSink* output;                  // lives as long as `input`
};

// A line editor of standard input that completes URLs from `list` and draws
// on the terminal at file descriptor `terminal`, whose locale has `charset`
// (see LineEditor::open()). Returns std::nullopt in a build without line
// editing, when the terminal database does not know the terminal's type,
// or in a multibyte charset with shift states, which readline cannot draw.
// REQUIRES: `list` and `signals` outlive the editor.
std::optional<LineEditing> openLineEditing(const WebPageList& list, int terminal, Charset charset,
                                           TerminalSignals& signals);

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_EDITING_H_
