// The command menu over the page list.
#ifndef WEBPAGES_CONSOLE_MENU_H_
#define WEBPAGES_CONSOLE_MENU_H_

#include <string_view>

#include "console/console_input.h"
#include "console/console_output.h"
#include "store/web_page_list.h"

namespace webpages {

// What the menu writes before it reads the URL of i, d, m or w.
constexpr std::string_view URL_PROMPT = "Please enter a URL:    ";

// True for the commands that take a URL word: i, d, m and w.
constexpr bool takesUrl(int command) {
  return command == 'i' || command == 'd' || command == 'm' || command == 'w';
}

// Runs the menu: writes its prompt, reads a one-letter command (and a URL
// word for i, d, m and w), acts on `list` and answers, until the command q,
// the end of input, or a failure of `out`. At the end of input it writes
// "\n" (nothing after a failed read); a command whose URL never came is not
// carried out. A URL word longer
// than MAX_URL_LENGTH is dropped whole, with a message, and a NUL byte ends
// a URL's text.
void runMenu(ConsoleInput& in, ConsoleOutput& out, WebPageList& list);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_MENU_H_
