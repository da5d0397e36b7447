// The end of one run of the program on a console, after the count prompt
// (promptPageCount()), the seeding and the menu (runMenu()).
#ifndef WEBPAGES_CONSOLE_SESSION_H_
#define WEBPAGES_CONSOLE_SESSION_H_

#include <iosfwd>

#include "console/console_input.h"
#include "console/console_output.h"

namespace webpages {

// Flushes `out` and returns the session's exit status: 1 when `out` failed
// or a read of `in` failed, after writing "webpages: write error: " or
// "webpages: read error: " and the reason to `err`; else 1 if seeding
// reported an error (`seeded` false) and 0 if not.
int endSession(const ConsoleInput& in, ConsoleOutput& out, std::ostream& err, bool seeded);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_SESSION_H_
