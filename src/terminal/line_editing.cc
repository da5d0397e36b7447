#include "terminal/line_editing.h"

#include <cstdlib>
#include <utility>

#include "terminal/line_editor.h"

namespace webpages {

namespace {

// Whether the locale's charset is a multibyte one with shift states, as
// TCVN5712-1 is (EUC-JP and GB18030 are not): readline, drawing a prompt
// in it, loops for ever in mbrtowc(), so that lines are read in line mode
// there.
bool statefulMultibyte() { return MB_CUR_MAX > 1 && std::mblen(nullptr, 0) != 0; }

}  // namespace

std::optional<LineEditing> openLineEditing(const WebPageList& list, int terminal, Charset charset,
                                           TerminalSignals& signals) {
  if (statefulMultibyte()) return std::nullopt;
  std::unique_ptr<LineEditor> editor = LineEditor::open(list, terminal, charset, signals);
  if (editor == nullptr) return std::nullopt;
  OutputSink* const output = &editor->output();
  return LineEditing{std::move(editor), output};
}

}  // namespace webpages
