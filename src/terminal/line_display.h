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

  // Tab's matches about to be listed all begin with `lead`, typed, and
  // then show as they are: readline lists them as they are, unless `lead`
  // would not show so, and then this display lists them in the visible
  // form, after the question that readline asks before a long list.
  void prepareMatches(std::string_view lead) const;

 private:
  // Asks, as readline does before a list it has no hook for, whether the
  // `count` matches are to be listed, when they are as many as the user's
  // completion-query-items or more. Returns whether they are.
  static bool listWanted(int count);
  static void listMatches(char** matches, int count, int longest);

  Charset charset_;
  bool in_message_ = false;  // drawing a search prompt made visible
};

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_LINE_DISPLAY_H_
