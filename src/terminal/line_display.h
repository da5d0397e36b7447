// The line editor's drawing in the visible form. readline draws the line,
// the prompt of a search (Ctrl-R) and Tab's list of matches as they are;
// these hooks hand it their visible form instead, so that what the person
// typed or pasted reaches the screen again only in that form. What the
// line holds, and what is looked up or stored, stays as typed.
#ifndef WEBPAGES_TERMINAL_LINE_DISPLAY_H_
#define WEBPAGES_TERMINAL_LINE_DISPLAY_H_

#include <cstddef>
#include <string_view>

#include "console/visible_text.h"

namespace webpages {

// Draws through readline, from the moment it is made until it goes. Only
// one may exist at a time: readline's hooks reach it through a pointer of
// this file's own.
class LineDisplay {
 public:
  // For a terminal whose locale has `charset`.
  explicit LineDisplay(Charset charset);
  ~LineDisplay();
  LineDisplay(const LineDisplay&) = delete;
  LineDisplay& operator=(const LineDisplay&) = delete;

  // Draws the prompt and the line now, as readline's own rl_redisplay()
  // would, in the visible form.
  static void redisplay();

  // The columns that `line`, as typed, takes on the terminal up to byte
  // `point` as this display draws it: in the visible form when anything
  // in it is shown changed, else as it is.
  // REQUIRES: point <= line.size()
  std::size_t columnsBefore(std::string_view line, std::size_t point) const;

  // A Ctrl-C came while Tab's list of matches was being asked for or
  // paged, and its key answers the question no: the list stops, and the
  // line is left on screen above it, not drawn again until
  // takeLineLeft(), as the line is to be dropped.
  void cutList() { list_cut_ = true; }

  // Whether a cut list (see cutList()) left the line on screen since the
  // last call; the cursor is then at the start of a row of its own. The
  // line is drawn again from then on.
  bool takeLineLeft();

 private:
  // Asks, as readline does before a list it has no hook for, whether the
  // `count` matches are to be listed, when they are as many as the user's
  // completion-query-items or more. Returns whether they are.
  static bool listWanted(int count);
  // Lists Tab's matches in the visible form, after the question that
  // readline asks before a long list; readline would draw the line again
  // after a Ctrl-C there too.
  static void listMatches(char** matches, int count, int longest);

  Charset charset_;
  bool in_message_ = false;  // drawing a search prompt made visible
  bool list_cut_ = false;    // a Ctrl-C answered the list's question
  bool line_left_ = false;   // what takeLineLeft() tells
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_DISPLAY_H_
