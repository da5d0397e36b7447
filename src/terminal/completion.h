// Tab completion of URLs at the menu, from the pages the list holds.
#ifndef WEBPAGES_TERMINAL_COMPLETION_H_
#define WEBPAGES_TERMINAL_COMPLETION_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "store/web_page_list.h"

namespace webpages {

// Where the URL word that ends at the end of `line` begins, read by the
// menu's rules: commands are single bytes, white space between them is
// skipped, and i, d, m and w take the next word as their URL. `prompt` is
// the text on screen before the line: when it ends with the menu's URL
// prompt, the line begins where a URL is awaited. Returns std::nullopt when
// the end of `line` is not in a URL word, or at a place where one would
// start.
std::optional<std::size_t> urlWordStart(std::string_view prompt, std::string_view line);

// The completions of `prefix` as a line editor takes them: an array made
// with malloc(), ended by a null pointer, of strings made with malloc(),
// each `lead` followed by one of the distinct URLs stored in `list` that
// begin with `prefix`, byte for byte, in byte order; the empty URL and those
// that hold white space, which no command could take as one word, are never
// offered. A single URL comes alone; several come after the longest text
// they all begin with. Returns
// null when nothing matches or memory runs out. The caller frees it all
// with free().
char** completionMatches(const WebPageList& list, std::string_view lead, std::string_view prefix);

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_COMPLETION_H_
