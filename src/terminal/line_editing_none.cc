// Stands in for line_editing.cc in a build without GNU readline: the
// terminal is read in its own line mode, and everything else at a terminal
// (the pager, the window's size, the Ctrl-C rule) works as with readline.
#include "terminal/line_editing.h"

namespace webpages {

std::optional<LineEditing> openLineEditing(const WebPageList& /*list*/, int /*terminal*/,
                                           Charset /*charset*/, TerminalSignals& /*signals*/) {
  return std::nullopt;
}

}  // namespace webpages
