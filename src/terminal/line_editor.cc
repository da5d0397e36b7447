#include "terminal/line_editor.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// readline's headers need stdio's FILE declared first.
#include <cstdio>
// clang-format off
#include <readline/readline.h>
#include <readline/history.h>
// clang-format on

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "posix/descriptor_io.h"
#include "posix/discard.h"
#include "posix/wait_readable.h"
#include "terminal/completion.h"
#include "terminal/window_size.h"

namespace webpages {

namespace {

// The one editor, for readline's callbacks.
LineEditor* active_editor = nullptr;

// Only white space separates words: a URL is one word, whatever it holds.
char WORD_BREAKS[] = " \t\n\v\f\r";

// The key that Ctrl-C gives: the line is dropped.
constexpr int CANCEL_KEY = 0x03;

// Narrower windows get plain lines, like a window of one row: there
// readline draws what is typed twice where a row wraps.
constexpr unsigned short MIN_EDITING_COLUMNS = 4;

// What turns bracketed paste off again, for a program that dies with it on.
constexpr std::string_view BRACKETED_PASTE_OFF = "\033[?2004l";

// Whether readline knows the terminal: it reads none of its capabilities
// when the terminal database has no entry for TERM.
bool terminalKnown() {
  const char* const capabilities[] = {"cr", "le", "nd", "up", "ce", "cl"};
  return std::any_of(std::begin(capabilities), std::end(capabilities),
                     [](const char* capability) { return rl_get_termcap(capability) != nullptr; });
}

// A copy of `text`, NUL-terminated, made with malloc(), as readline frees
// it.
char* mallocCopy(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  text.copy(copy, text.size());
  copy[text.size()] = '\0';
  return copy;
}

// `completions` as readline takes them: an array made with malloc(), ended
// by a null pointer, of strings made with malloc(); a single match alone,
// several after the text they share. Null when there are none or memory
// runs out. readline frees it all.
char** readlineMatches(const Completions& completions) {
  const std::vector<std::string>& matches = completions.matches;
  if (matches.empty()) return nullptr;
  const std::size_t count = matches.size() == 1 ? 1 : matches.size() + 1;
  auto** array = static_cast<char**>(std::malloc((count + 1) * sizeof(char*)));
  if (array == nullptr) return nullptr;
  std::size_t made = 0;
  const auto add = [&](std::string_view text) {
    array[made] = mallocCopy(text);
    return array[made++] != nullptr;
  };
  const bool all_made = (matches.size() == 1 || add(completions.common)) &&
                        std::all_of(matches.begin(), matches.end(), add);
  if (!all_made) {
    for (std::size_t i = 0; i < made; ++i) std::free(array[i]);
    std::free(static_cast<void*>(array));
    return nullptr;
  }
  array[count] = nullptr;
  return array;
}

// Whether `signal` has come and waits, blocked, to be handled.
bool isPending(int signal) {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

}  // namespace

std::unique_ptr<LineEditor> LineEditor::open(const WebPageList& list, int terminal, Charset charset,
                                             TerminalSignals& signals) {
  auto editor = std::make_unique<LineEditor>(OpenKey(), list, terminal, charset, signals);
  if (!terminalKnown()) return nullptr;
  return editor;
}

LineEditor::LineEditor(OpenKey /*key*/, const WebPageList& list, int terminal, Charset charset,
                       TerminalSignals& signals)
    : list_(&list),
      terminal_(terminal),
      charset_(charset),
      output_(terminal),
      line_mode_input_(STDIN_FILENO, signals),
      signals_(&signals) {
  assert(active_editor == nullptr);
  active_editor = this;
  // A terminal description of the program's own (one that blocks) gets
  // readline's drawing too.
  if (terminal != STDOUT_FILENO) {
    const int copy = dup(terminal);
    drawing_ = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (drawing_ == nullptr && copy >= 0) close(copy);
    if (drawing_ != nullptr) rl_outstream = drawing_;
  }
  rl_readline_name = "webpages";
  rl_attempted_completion_function = &LineEditor::complete;
  rl_completer_word_break_characters = WORD_BREAKS;
  rl_getc_function = &LineEditor::getKey;
  rl_signal_event_hook = &LineEditor::afterSignal;
  rl_startup_hook = &LineEditor::atLineStart;
  rl_prep_term_function = &LineEditor::prepareTerminal;
  // LINES and COLUMNS would otherwise follow the window, and a pager run
  // later would take them for a fixed size.
  rl_change_environment = 0;
  // Resizes come through TerminalSignals, so that the prompt is redrawn
  // where the terminal has put it.
  rl_catch_sigwinch = 0;
  // Matches come sorted and without duplicates, which at 100,000 URLs
  // readline would take long to do again.
  rl_sort_completion_matches = 0;
  rl_ignore_completion_duplicates = 0;
  // The second Tab lists the matches even when the first one filled in
  // what they share. Set before the user's inputrc is read, which may say
  // otherwise.
  rl_variable_bind("show-all-if-unmodified", "on");
  rl_initialize();
  // Not before: readline reads no terminal capabilities while a drawing of
  // another's is in place.
  display_.emplace(charset_);
  // After the inputrc, whose bindings of the keys they take over.
  keys_.emplace(charset_);
  // In a multibyte locale readline drops bytes that do not form a
  // character, and takes the key after them into it; every byte typed must
  // reach the program as it was typed.
  if (charset_ == Charset::UTF8 || MB_CUR_MAX > 1) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      rl_bind_key_in_map(byte, &LineEditor::insertBytes, emacs_standard_keymap);
      rl_bind_key_in_map(byte, &LineEditor::insertBytes, vi_insertion_keymap);
    }
  }
  const char* const pager = rl_variable_value("page-completions");
  page_completions_ = pager != nullptr ? pager : "on";
  const char* const paste = rl_variable_value("enable-bracketed-paste");
  if (paste != nullptr && std::strcmp(paste, "on") == 0) reset_ = BRACKETED_PASTE_OFF;
  signals.setReset(reset_);
  // Ctrl-C reaches the editor as this key (see getKey()), and as itself
  // where the terminal sends no SIGINT for it.
  for (Keymap keymap : {emacs_standard_keymap, vi_insertion_keymap, vi_movement_keymap}) {
    rl_bind_key_in_map(CANCEL_KEY, &LineEditor::cancelLine, keymap);
  }
  using_history();
}

LineEditor::~LineEditor() {
  output_.release();
  signals_->setReset({});
  if (drawing_ != nullptr) {
    rl_outstream = nullptr;
    discard(std::fclose(drawing_));
  }
  clear_history();
  rl_getc_function = rl_getc;
  rl_signal_event_hook = nullptr;
  rl_startup_hook = nullptr;
  rl_prep_term_function = rl_prep_terminal;
  rl_attempted_completion_function = nullptr;
  active_editor = nullptr;
}

std::streamsize LineEditor::xsgetn(char* bytes, std::streamsize size) {
  // The rest of a line read before a Ctrl-C goes with what it cut short.
  if (signals_->interrupts() != seen_interrupts_) next_ = line_.size();
  seen_interrupts_ = signals_->interrupts();
  if (next_ == line_.size()) {
    const std::optional<winsize> window = windowSize(terminal_);
    if (window && (window->ws_row == 1 || window->ws_col < MIN_EDITING_COLUMNS)) {
      if (!output_.release()) return 0;
      line_mode_input_.await(awaiting());
      const std::streamsize got = line_mode_input_.sgetn(bytes, size);
      output_.startLine();
      if (line_mode_input_.error() != 0) setError(line_mode_input_.error());
      setInterrupt(line_mode_input_.takeInterrupt());
      return got;
    }
    if (!readLine(window)) return 0;
  }
  const std::size_t given = std::min(line_.size() - next_, static_cast<std::size_t>(size));
  line_.copy(bytes, given, next_);
  next_ += given;
  return static_cast<std::streamsize>(given);
}

bool LineEditor::readLine(const std::optional<winsize>& window) {
  if (output_.wroteSinceRead()) prompt_ = output_.held();
  // A stop or a resize before this line began changed no line on screen:
  // the prompt is yet to be drawn. A Ctrl-C that no one has taken came
  // once the prompt was written, and cuts this line short.
  discard(signals_->resumed());
  discard(signals_->resized());
  cancelled_ = Interrupt::NONE;
  cut_ = signals_->takeInterrupt();
  paste_.forgetCut();
  discard(display_->takeLineLeft());
  // readline learns of resizes from this editor alone (see redrawResized)
  // and may not know the window's size of now.
  if (window) fitScreen(*window);
  key_error_ = 0;
  never_blocking_.startLine(awaiting());
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt_.c_str()), &std::free);
  never_blocking_.endLine();
  output_.startLine();
  if (cancelled_ != Interrupt::NONE) {
    setInterrupt(cancelled_);
    return false;
  }
  if (!line) {
    if (key_error_ != 0) setError(key_error_);
    return false;
  }
  if (line.get()[0] != '\0') add_history(line.get());
  line_.assign(line.get());
  line_.push_back('\n');
  next_ = 0;
  return true;
}

char** LineEditor::complete(const char* /*text*/, int start, int end) {
  rl_attempted_completion_over = 1;  // never file names
  const std::string_view line(rl_line_buffer, static_cast<std::size_t>(end));
  const auto url = urlWordStart(active_editor->awaiting(), line);
  if (!url || *url < static_cast<std::size_t>(start)) return nullptr;
  // A URL right after its command, with no blank between, is part of
  // readline's word: the command stays in front of every match.
  const std::string_view lead = line.substr(static_cast<std::size_t>(start), *url - start);
  return readlineMatches(
      completionsOf(*active_editor->list_, lead, line.substr(*url), active_editor->charset_));
}

int LineEditor::getKey(FILE* stream) {
  LineEditor& self = *active_editor;
  const int fd = fileno(stream);
  for (;;) {
    // A signal that came while readline was not waiting for a key, and so
    // did not interrupt the wait, is seen before the next key.
    afterSignal();
    // readline hands SIGINT on to the program once it has put the
    // terminal in order.
    if (self.signals_->takeInterrupt()) {
      self.cut_ = true;
      if (self.paste_.inPaste()) self.paste_.dropRest(fd);
    }
    if (const std::optional<int> key = self.paste_.markKey()) return *key;
    if (self.cut_) {
      // Ctrl-C comes to readline as a key of its own where it reads a
      // command, and where it collects keys typed ahead (a paste that the
      // terminal does not bracket), which the key ends and is then read as
      // a command. Where readline reads more of one command, that is given
      // up first: a completion's question is answered no, and anything
      // else (a key sequence begun, a search, a numeric argument) meets
      // the end of input, which readline takes as an abort there; at the
      // end of input elsewhere it would end the line, and the program.
      if (RL_ISSTATE(RL_STATE_COMPLETING)) {
        self.display_->cutList();
        return 'n';
      }
      if (RL_ISSTATE(RL_STATE_MOREINPUT) && !RL_ISSTATE(RL_STATE_READCMD)) return EOF;
      return CANCEL_KEY;
    }
    if (const std::optional<int> key = self.paste_.keptKey()) return *key;
    // A signal that readline caught after the look above would otherwise
    // wait in readline, unseen, while the read waits for a key: signals
    // are blocked but while pselect() waits. So would a SIGCONT or a
    // SIGWINCH noted after the look: readline acts on a Ctrl-Z that comes
    // while it draws as the drawing ends, and the redraw after a resize
    // may be where the program stops, to be continued by fg before it gets
    // here, with no prompt on screen.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    bool caught = rl_pending_signal() != 0 || self.signals_->noted();
    if (!caught) caught = waitReadable(fd, before) == EINTR;
    // The terminal's driver empties its input as it takes a Ctrl-C, at the
    // moment it raises SIGINT, and a read takes its keys wholly before
    // that or wholly after. The look at what waits to be read waits in
    // turn for the driver to finish taking in what has come, a Ctrl-C
    // among it; keys there once SIGINT waits came after the Ctrl-C, and
    // are read once readline has dropped the line.
    int waiting = 0;
    const bool any = !caught && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
    if (!caught) caught = isPending(SIGINT);
    // readline's handlers restart a read that a signal interrupts, and a
    // Ctrl-C empties the input: a read that blocked, begun after one came,
    // would wait for the next key with the Ctrl-C unseen. A key that is
    // there is read while signals wait; with none there, a signal caught
    // as the mask is put back is seen first.
    constexpr ssize_t NOT_READ = -2;
    ssize_t got = NOT_READ;
    unsigned char key = 0;
    const int from = self.never_blocking_.descriptor();
    if (!caught && any) {
      got = read(from, &key, 1);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) got = NOT_READ;
    }
    // A key read with no SIGINT waiting before and one waiting after came
    // before the Ctrl-C, whose flush it escaped, or the Ctrl-C came
    // between the look and the read, and the key after it: no call reads
    // and tells the order at once. A key that escaped the flush leaves
    // nothing behind it, and goes with the line; keys after a Ctrl-C, a
    // paste going on or keys typed at once, come with more behind them,
    // and are kept for after it. Wrong only for a single key typed the
    // instant after the Ctrl-C, and for a key that escaped the flush where
    // keys after the Ctrl-C came between the read and the look.
    if (got == 1 && isPending(SIGINT)) {
      int behind = 0;
      if (ioctl(fd, FIONREAD, &behind) == 0 && behind > 0) {
        self.paste_.keepForLater(static_cast<char>(key));
      }
      got = NOT_READ;
      caught = true;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!caught && got == NOT_READ) caught = rl_pending_signal() != 0 || self.signals_->noted();
    if (caught) {
      rl_check_signals();
      continue;
    }
    // A terminal left non-blocking by a program that shares it, or the
    // editor's own description of it, waits in readSome(), where a signal
    // cuts the wait short.
    if (got == NOT_READ) got = readSome(from, &key, 1);
    if (got == 1) {
      // A resize that came as the key was read came before it was typed:
      // the line is drawn to the new width before the key goes in, which
      // readline would otherwise draw at the old one.
      if (self.signals_->resized()) self.redrawResized();
      self.paste_.follow(key);
      return key;
    }
    if (got < 0 && errno == EINTR) {
      // readline acts on the signals it caught here: the terminal is put
      // back for a stop or a signal that ends the program.
      rl_check_signals();
      continue;
    }
    // readline ends the line on EOF. Ctrl-D is a key, not an EOF, so an
    // EOF means that a read failed, or that it found nothing on a terminal
    // in raw mode: the terminal has hung up, which a read in line mode
    // reports as EIO.
    active_editor->key_error_ = got < 0 ? errno : EIO;
    return EOF;
  }
}

int LineEditor::cancelLine(int /*count*/, int /*key*/) {
  LineEditor& self = *active_editor;
  self.cut_ = false;
  // A paste cut short puts its text in as it ends; it goes again, from
  // where it began.
  if (self.paste_.cut() && rl_mark <= rl_point) {
    rl_delete_text(rl_mark, rl_point);
    rl_point = rl_mark;
    self.paste_.forgetCut();
  }
  self.cancelled_ = rl_end == 0 ? Interrupt::ON_EMPTY_LINE : Interrupt::ON_TYPED_LINE;
  // The line stays on screen as typed, and the next prompt starts below it
  // (a list of matches cut short left it there already).
  if (!self.display_->takeLineLeft()) {
    rl_point = rl_end;
    (*rl_redisplay_function)();
    rl_crlf();
  }
  rl_done = 1;
  return 0;
}

int LineEditor::insertBytes(int /*count*/, int key) {
  // A whole character goes in as one, so that it edits as one; bytes that
  // form none go in one by one, as they came, and the key that showed
  // that they form none is read again as a key of its own.
  const Charset charset = active_editor->charset_;
  char bytes[MB_LEN_MAX + 1] = {static_cast<char>(key)};
  std::size_t taken = 1;
  Sequence sequence = sequenceOf(std::string_view(bytes, taken), charset);
  while (sequence == Sequence::BEGUN && taken < MB_LEN_MAX) {
    const int next = rl_read_key();
    if (next < 0) break;
    bytes[taken] = static_cast<char>(next);
    const Sequence longer = sequenceOf(std::string_view(bytes, taken + 1), charset);
    if (longer == Sequence::NONE) {
      rl_execute_next(next);
      break;
    }
    ++taken;
    sequence = longer;
  }
  if (sequence == Sequence::WHOLE) {
    bytes[taken] = '\0';
    return rl_insert_text(bytes) == static_cast<int>(taken) ? 0 : 1;
  }
  for (std::size_t i = 0; i < taken; ++i) {
    const char one[] = {bytes[i], '\0'};
    if (rl_insert_text(one) != 1) return 1;
  }
  return 0;
}

int LineEditor::atLineStart() {
  // readline has just put its own handlers in.
  active_editor->signals_->reclaimEndingSignals();
  // A job started or continued in the background stops as readline takes
  // the terminal's modes (see prepareTerminal), before the prompt is
  // drawn: the SIGCONT of fg asks for no redraw, which would draw the
  // prompt a second time after the first.
  discard(active_editor->signals_->resumed());
  return 0;
}

void LineEditor::prepareTerminal(int meta) {
  // readline takes the terminal's modes at the start of each line and
  // after each stop; from the background they are still the shell's. An
  // orphaned group that never gets the foreground reads without them.
  if (active_editor->signals_->awaitForeground()) rl_prep_terminal(meta);
}

int LineEditor::afterSignal() {
  LineEditor& self = *active_editor;
  // readline takes the terminal back after a stop but draws nothing until
  // a key comes. The line is drawn afresh where the shell left the cursor,
  // once, at the window's size of now: a resize noted before the stop
  // moved no drawing of the line, and one while the job was stopped went
  // to the shell's group alone.
  if (self.signals_->resumed()) {
    discard(self.signals_->resized());
    if (const std::optional<winsize> window = windowSize(self.terminal_)) self.fitScreen(*window);
    rl_forced_update_display();
  }
  if (self.signals_->resized()) self.redrawResized();
  return 0;
}

void LineEditor::redrawResized() {
  const std::optional<winsize> window = windowSize(terminal_);
  if (!window) {
    rl_resize_terminal();
    return;
  }
  // A terminal that rewraps its lines to the new width has moved the start
  // of the prompt to where the prompt and the line up to the cursor,
  // wrapped at the new width, put it; readline would draw from where it
  // was before, leaving a copy of the prompt's first rows above.
  // The line is counted as drawn, in the visible form when it shows so.
  const std::size_t columns =
      columnsOf(prompt_, charset_) +
      display_->columnsBefore(std::string_view(rl_line_buffer, static_cast<std::size_t>(rl_end)),
                              static_cast<std::size_t>(std::clamp(rl_point, 0, rl_end)));
  const char* const up = rl_get_termcap("up");
  std::string moves = "\r";
  for (std::size_t row = columns / window->ws_col; row > 0 && up != nullptr; --row) moves += up;
  if (!output_.writeThrough(moves)) return;
  fitScreen(*window);
  rl_set_prompt(prompt_.c_str());
  rl_forced_update_display();
}

void LineEditor::fitScreen(const winsize& size) {
  // At one row readline crashes when it draws a list of matches, and when
  // its pager for them quits; two rows, one of them out of sight, and no
  // pager are safe.
  const bool one_row = size.ws_row < 2;
  rl_set_screen_size(one_row ? 2 : size.ws_row, size.ws_col);
  rl_variable_bind("page-completions", one_row ? "off" : page_completions_.c_str());
}

}  // namespace webpages
