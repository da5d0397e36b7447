// The start-up question: how many pages to take from the page file.
#ifndef WEBPAGES_CONSOLE_COUNT_PROMPT_H_
#define WEBPAGES_CONSOLE_COUNT_PROMPT_H_

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "console/console_input.h"
#include "console/console_output.h"

namespace webpages {

// Writes the count prompt and reads a whole number until one from 1 to
// MAX_PAGES comes. An answer that holds no number is dropped with the rest
// of its line; any other number out of range just brings the prompt back.
// Each answer not taken is followed, when `reasons` is given, by a line
// there that says what is wanted. Returns std::nullopt, having written
// "\n" (nothing after a failed read), when the input ends first, and
// std::nullopt as soon as `out` has failed.
std::optional<std::int32_t> promptPageCount(ConsoleInput& in, ConsoleOutput& out,
                                            std::ostream* reasons = nullptr);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_COUNT_PROMPT_H_
