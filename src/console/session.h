// One run of the program on a console: start-up prompt, seeding, menu.
#ifndef WEBPAGES_CONSOLE_SESSION_H_
#define WEBPAGES_CONSOLE_SESSION_H_

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/menu.h"
#include "store/web_page_list.h"

namespace webpages {

// Fills the list with the first `count` pages of the page file. Returns
// false if it reported an error on standard error. A parameter rather than a
// call of load(), so that tests can seed from a string.
using Seed = std::function<bool(std::int32_t count)>;

// Asks for the page count, calls `seed(count)` to fill `list`, then runs
// the menu. Flushes `out` at the end. Returns the exit status: 1 when `out`
// failed or a read of `in` failed, after writing "webpages: write error: "
// or "webpages: read error: " and the reason to `err`; else, after q or at
// the end of input, 1 if `seed` reported an error and 0 if not. Once `out`
// has failed, nothing more is read and `seed` is not called. `terminal` is
// as runMenu() takes it. With `explain`, for a person who reads `err` at a
// terminal, the count prompt says there what it wants after an answer it
// did not take.
int runSession(ConsoleInput& in, ConsoleOutput& out, WebPageList& list, const Seed& seed,
               std::ostream& err, const std::optional<TerminalDisplay>& terminal = std::nullopt,
               bool explain = false);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_SESSION_H_
