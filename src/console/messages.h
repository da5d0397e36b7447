// The program's messages on standard error, formatted here and nowhere
// else: "webpages: ", what went wrong, and a line end.
#ifndef WEBPAGES_CONSOLE_MESSAGES_H_
#define WEBPAGES_CONSOLE_MESSAGES_H_

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "console/visible_text.h"

namespace webpages {

struct LoadFailure;

// The name the program calls itself by in its messages.
constexpr std::string_view PROGRAM_NAME = "webpages";

// Writes "webpages: " and `message`, then a line end, to `err`.
void reportError(std::ostream& err, std::string_view message);

// Writes "webpages: " and `what`, ": " and the text of errno value `error`.
void reportError(std::ostream& err, std::string_view what, int error);

// Reports a wrong command line: "webpages: ", `message`, and a line that
// points to --help.
void reportUsageError(std::ostream& err, std::string_view message);

// Reports why seeding from the page file `path` stopped, naming it
// quoted() for `charset`, for example
// "webpages: cannot read 'URLs': Permission denied".
void reportLoadFailure(std::ostream& err, const LoadFailure& failure, std::string_view path,
                       Charset charset);

// Says what the count prompt wants, after an answer it did not take:
// "webpages: the number of pages must be a whole number from 1 to 100000".
void reportCountWanted(std::ostream& err, std::int32_t most);

// Says that the page file `path` did not exist and has been created, empty,
// naming it quoted() for `charset`:
// "webpages: created the empty page file 'mistyped.txt'".
void reportCreated(std::ostream& err, std::string_view path, Charset charset);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_MESSAGES_H_
