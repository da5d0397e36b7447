#include "terminal/line_display.h"

// readline's headers need stdio's FILE declared first, and these two
// macros to declare rl_message() with its arguments.
#include <cstdio>
#define USE_VARARGS
#define PREFER_STDARG
// clang-format off
#include <readline/readline.h>
// clang-format on

#include <algorithm>
#include <cassert>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "posix/discard.h"

namespace webpages {

namespace {

// The one display, for readline's hooks.
LineDisplay* active_display = nullptr;

std::size_t sizeOf(int count) { return static_cast<std::size_t>(std::max(count, 0)); }

// The keys that answer no to readline's question before a long list, with
// n: Backspace (DEL) and Ctrl-G.
constexpr int RUBOUT_KEY = 0x7F;
constexpr int ABORT_KEY = 0x07;

}  // namespace

LineDisplay::LineDisplay(Charset charset) : charset_(charset) {
  assert(active_display == nullptr);
  active_display = this;
  rl_redisplay_function = &LineDisplay::redisplay;
  rl_completion_display_matches_hook = &LineDisplay::listMatches;
}

LineDisplay::~LineDisplay() {
  rl_redisplay_function = rl_redisplay;
  rl_completion_display_matches_hook = nullptr;
  active_display = nullptr;
}

void LineDisplay::redisplay() {
  LineDisplay& self = *active_display;
  const Charset charset = self.charset_;
  // readline would draw the line left behind again, below the list's
  // question.
  if (self.line_left_) return;
  try {
    // A search (Ctrl-R) shows what is searched for in a prompt of its
    // own, which readline takes from a message: the message is given
    // again in the visible form, and drawn through here once more.
    if (!self.in_message_ && rl_display_prompt != nullptr && rl_display_prompt != rl_prompt &&
        !showsAsIs(rl_display_prompt, charset, Span::PART)) {
      std::string shown;
      appendVisible(shown, rl_display_prompt, charset, Span::PART);
      self.in_message_ = true;
      rl_message("%s", shown.c_str());
      self.in_message_ = false;
      return;
    }
    const std::string_view line(rl_line_buffer, sizeOf(rl_end));
    // Backslashes alone are drawn as typed; once anything is shown as
    // \ooo, they are doubled too, so that the line reads unambiguously.
    if (showsAsIs(line, charset, Span::PART)) {
      rl_redisplay();
      return;
    }
    std::string shown;
    appendVisible(shown, line, charset, Span::PART);
    // readline draws what its line holds, with the cursor at rl_point:
    // for the drawing it holds the visible form, then the line again.
    char* const typed = rl_line_buffer;
    const int end = rl_end;
    const int point = rl_point;
    const int mark = rl_mark;
    const auto offset = [&](int at) {
      return static_cast<int>(visibleOffset(line, std::min(sizeOf(at), line.size()), charset));
    };
    const int shown_point = offset(point);
    const int shown_mark = offset(mark);
    rl_line_buffer = shown.data();
    rl_end = static_cast<int>(shown.size());
    rl_point = shown_point;
    rl_mark = shown_mark;
    rl_redisplay();
    rl_line_buffer = typed;
    rl_end = end;
    rl_point = point;
    rl_mark = mark;
  } catch (const std::bad_alloc&) {
    // Without memory for the visible form, nothing is drawn: the line
    // stays as it was on screen until the next key.
  }
}

std::size_t LineDisplay::columnsBefore(std::string_view line, std::size_t point) const {
  assert(point <= line.size());
  if (showsAsIs(line, charset_, Span::PART)) return columnsOf(line.substr(0, point), charset_);
  try {
    std::string shown;
    appendVisible(shown, line, charset_, Span::PART);
    return columnsOf(std::string_view(shown).substr(0, visibleOffset(line, point, charset_)),
                     charset_);
  } catch (const std::bad_alloc&) {
    // Without memory for the visible form it is not drawn either (see
    // redisplay()): the line stays as it was on screen.
    return columnsOf(line.substr(0, point), charset_);
  }
}

bool LineDisplay::takeLineLeft() {
  const bool left = line_left_;
  line_left_ = false;
  return left;
}

bool LineDisplay::listWanted(int count) {
  if (rl_completion_query_items <= 0 || count < rl_completion_query_items) return true;
  // readline's own question and answers, for a list it would ask about.
  rl_crlf();
  discard(std::fprintf(rl_outstream, "Display all %d possibilities? (y or n)", count));
  discard(std::fflush(rl_outstream));
  for (;;) {
    RL_SETSTATE(RL_STATE_MOREINPUT);
    const int key = rl_read_key();
    RL_UNSETSTATE(RL_STATE_MOREINPUT);
    if (key == 'y' || key == 'Y' || key == ' ') return true;
    // readline aborts the completion on Ctrl-G or the end of input; here
    // they say no, which leaves the line as it was too.
    if (key == 'n' || key == 'N' || key == RUBOUT_KEY || key == ABORT_KEY || key < 0) return false;
    rl_ding();
  }
}

void LineDisplay::listMatches(char** matches, int count, int /*longest*/) {
  LineDisplay& self = *active_display;
  const Charset charset = self.charset_;
  self.list_cut_ = false;
  // After a Ctrl-C the line stays above the question, with the ^C, as a
  // line cut short does.
  const auto leaveLine = [&self] {
    self.list_cut_ = false;
    self.line_left_ = true;
  };
  if (!listWanted(count)) {
    rl_crlf();
    if (self.list_cut_) {
      leaveLine();
    } else {
      rl_forced_update_display();
    }
    return;
  }
  try {
    // matches[0] is the text they share; the matches follow it.
    std::vector<std::string> shown(sizeOf(count) + 1);
    std::vector<char*> pointers;
    pointers.reserve(shown.size() + 1);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      appendVisible(shown[i], matches[i], charset, Span::PART);
      if (i > 0) longest = std::max(longest, columnsOf(shown[i], charset));
      pointers.push_back(shown[i].data());
    }
    pointers.push_back(nullptr);
    rl_display_match_list(pointers.data(), count, static_cast<int>(longest));
  } catch (const std::bad_alloc&) {
    // No list without memory for it; the line is drawn again below.
  }
  if (self.list_cut_) {
    // readline wiped its --More-- and the ^C after it.
    rl_echo_signal_char(SIGINT);
    rl_crlf();
    leaveLine();
    return;
  }
  rl_forced_update_display();
}

}  // namespace webpages
