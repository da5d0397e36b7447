// A terminal's description of the program's own that never blocks a read.
#ifndef WEBPAGES_TERMINAL_NEVER_BLOCKING_TERMINAL_H_
#define WEBPAGES_TERMINAL_NEVER_BLOCKING_TERMINAL_H_

#include <fcntl.h>

#include "console/input_source.h"
#include "posix/terminal_again.h"
#include "posix/unique_fd.h"

namespace webpages {

// For a reader that waits for input itself, with SIGINT blocked but while
// it waits: a Ctrl-C may flush the line that the wait saw ready before the
// read takes it, and a read that then blocked would wait for the next
// line with the Ctrl-C unseen. Reads through this one end at once instead.
// At the count prompt it is opened for each line alone, and from the
// first line for the menu on it is kept, so that a program short of
// descriptors still opens its page file, which comes between. Where it
// cannot be opened, reads go to the terminal itself.
class NeverBlockingTerminal {
 public:
  explicit NeverBlockingTerminal(int terminal) : terminal_(terminal) {}

  // Before a line read for `what`.
  void startLine(Awaiting what) {
    for_count_ = what == Awaiting::COUNT;
    if (!own_ && (for_count_ || !kept_)) {
      kept_ = !for_count_;
      own_ = openTerminalAgain(terminal_, O_RDONLY | O_NONBLOCK);
    }
  }

  // After the line read that startLine() began.
  void endLine() {
    if (for_count_) own_.reset();
  }

  // The descriptor to read the line from.
  int descriptor() const { return own_ ? own_.get() : terminal_; }

 private:
  int terminal_;
  UniqueFd own_;            // none while closed, or where it could not be opened
  bool kept_ = false;       // opened for the menu's lines, and kept
  bool for_count_ = false;  // the line read is the count's
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_NEVER_BLOCKING_TERMINAL_H_
