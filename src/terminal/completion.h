// Tab completion of URLs at the menu, from the pages the list holds.
#ifndef WEBPAGES_TERMINAL_COMPLETION_H_
#define WEBPAGES_TERMINAL_COMPLETION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_source.h"
#include "console/visible_text.h"
#include "store/web_page_list.h"

namespace webpages {

// Where the URL word that ends at the end of `line` begins, read by the
// menu's rules: commands are single bytes, white space between them is
// skipped, and i, d, m and w take the next word as their URL. `awaiting` is
// what the console reads the line for: with Awaiting::URL, the line begins
// where a URL is awaited. Returns std::nullopt when the end of `line` is
// not in a URL word, or at a place where one would start.
std::optional<std::size_t> urlWordStart(Awaiting awaiting, std::string_view line);

// What Tab offers for a word.
struct Completions {
  // Each `lead` followed by one of the distinct URLs offered, in byte order.
  std::vector<std::string> matches;
  // The longest text that every match begins with.
  std::string common;
};

// The completions of `prefix`: the distinct URLs stored in `list` that
// begin with `prefix`, byte for byte. Never offered: the empty URL and
// those that hold white space, which no command could take as one word,
// and those that showsAsIs() in `charset` does not pass, since the line
// editor draws matches and the line as they are. No matches when nothing
// matches or memory runs out.
Completions completionsOf(const WebPageList& list, std::string_view lead, std::string_view prefix,
                          Charset charset);

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_COMPLETION_H_
