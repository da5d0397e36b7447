// Line editing at a terminal, with GNU readline: editing keys, history kept
// in memory for the run, and Tab completion of the URLs the list holds.
#ifndef WEBPAGES_TERMINAL_LINE_EDITOR_H_
#define WEBPAGES_TERMINAL_LINE_EDITOR_H_

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/input_source.h"
#include "console/visible_text.h"
#include "store/web_page_list.h"
#include "terminal/character_keys.h"
#include "terminal/fd_streams.h"
#include "terminal/line_display.h"
#include "terminal/line_mode_input.h"
#include "terminal/never_blocking_terminal.h"
#include "terminal/paste_tracker.h"
#include "terminal/prompt_holding_output.h"
#include "terminal/terminal_signals.h"

namespace webpages {

// Reads standard input, a terminal, a line at a time through readline and
// gives each line, with its line end, as input. Output goes through
// output(), which holds back the text written since the last line end: that
// text, the prompt, is handed to readline to draw once readline has taken
// the terminal out of line mode, so that no key typed the moment the prompt
// shows meets line mode, and a redraw repaints the prompt. When nothing has
// been written since the last line was read (Enter alone), the same prompt
// is shown again. Whatever is held back is written before any later line
// end and when this object goes.
//
// Where Ctrl-C does not end the program (see interruptEndsProgram()), it
// drops the line being typed, in whatever readline is doing (a completion's
// question, a key sequence begun, a search): the read gives nothing, and
// takeInterrupt() tells whether the line was empty. A bracketed paste that
// Ctrl-C cuts short goes whole: the rest of it is read and dropped up to
// its end mark, or until input pauses when the terminal's flush took the
// mark. A Ctrl-C that came after a line was read drops what is left of it.
// Keys read before the Ctrl-C go with the line it drops, and those that
// came after it are read as typed. No read tells on which side of the
// Ctrl-C it took a key read the instant it came: such a key with more
// keys behind it is kept, one with none goes with the line.
//
// While the window has one row, or fewer than four columns, which readline
// cannot draw in, lines are read in the terminal's own line mode instead;
// the size is checked at every line. A window that tells no size, or 0
// rows, is left to readline.
//
// Only one LineEditor may exist at a time: readline's callbacks reach it
// through a pointer of this file's own, as readline passes them no object.
class LineEditor : public InputSource {
 public:
  // An editor that reads standard input, completes URLs from `list`, and
  // whose output() and readline's drawing go to the terminal at file
  // descriptor `terminal`, whose locale has `charset`. Returns null when the
  // terminal database does not know the terminal's type (TERM): readline
  // would draw it badly, so it is read in its own line mode. REQUIRES:
  // `list` and `signals` outlive the editor.
  static std::unique_ptr<LineEditor> open(const WebPageList& list, int terminal, Charset charset,
                                          TerminalSignals& signals);

  // For open() alone: readline reads the terminal database as the editor
  // is made, and only then can open() tell whether the terminal is known.
  class OpenKey {
    friend class LineEditor;
    OpenKey() = default;
  };
  LineEditor(OpenKey key, const WebPageList& list, int terminal, Charset charset,
             TerminalSignals& signals);
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The sink that the program's output must go through.
  OutputSink& output() { return output_; }

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override;

 private:
  // Reads the next line into line_, in a window of size `window` when it
  // is known. Returns false at the end of input or after a failed read.
  bool readLine(const std::optional<winsize>& window);

  static char** complete(const char* text, int start, int end);
  static int getKey(FILE* stream);
  static int insertBytes(int count, int key);
  static int cancelLine(int count, int key);
  static int afterSignal();
  static int atLineStart();
  static void prepareTerminal(int meta);

  // Draws the prompt and the line again after the window changed size.
  void redrawResized();

  // Tells readline the window's size, or one it can draw in safely.
  void fitScreen(const winsize& size);

  const WebPageList* list_;
  int terminal_;
  Charset charset_;                     // the locale's, for the columns text takes
  std::optional<LineDisplay> display_;  // draws the line in the visible form
  std::optional<CharacterKeys> keys_;   // move and delete a character as it is drawn
  PromptHoldingOutput output_;
  LineModeInput line_mode_input_;          // standard input, for lines read in line mode
  std::string prompt_;                     // the prompt of the last line read
  std::string line_;                       // the last line read, with its line end
  std::size_t next_ = 0;                   // the first byte of line_ not yet given
  int key_error_ = 0;                      // the errno value of a failed read of a key
  Interrupt cancelled_ = Interrupt::NONE;  // how Ctrl-C ended the line being read
  std::string reset_;                      // what undoes the modes readline turns on
  std::string page_completions_;           // the user's setting of readline's pager
  TerminalSignals* signals_;
  FILE* drawing_ = nullptr;  // readline's output, where it is not standard output's
  int seen_interrupts_ = 0;  // signals_->interrupts() when a read last began
  bool cut_ = false;         // a Ctrl-C cuts the line being read short
  PasteTracker paste_;       // the keys' bracketed pastes, and keys held for readline
  NeverBlockingTerminal never_blocking_{STDIN_FILENO};  // of standard input's terminal
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_EDITOR_H_
