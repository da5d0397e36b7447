// The program's command line: options, --help and --version.
#ifndef WEBPAGES_CONSOLE_COMMAND_LINE_H_
#define WEBPAGES_CONSOLE_COMMAND_LINE_H_

#include <string>
#include <string_view>

#include "console/visible_text.h"

namespace webpages {

struct CommandLine {
  enum class Action {
    RUN,          // run the program with `page_file` and `line_editing`
    HELP,         // write usageText() and exit 0
    VERSION,      // write versionText() and exit 0
    USAGE_ERROR,  // report `error` and exit 2
  };
  Action action = Action::RUN;
  std::string page_file;     // the file to seed from
  bool line_editing = true;  // false after --no-line-editing
  bool paging = true;        // false after --no-pager
  std::string error;         // what was wrong, for USAGE_ERROR
};

// Reads the options with getopt_long(), which may reorder `argv`, left to
// right. With no arguments the program runs as it always has: page file
// URLs, line editing where the terminal allows it. No operand is taken.
// As in GNU tools, --help and --version answer as soon as they come, so
// whatever follows them is not read; whatever is wrong before them is the
// answer. A page file named "" or "-" is a usage error. The error is in
// getopt_long()'s own words, with what was given quoted() for `charset`.
CommandLine parseCommandLine(int argc, char** argv, Charset charset);

// What --help writes: the options from the one table the parser reads too.
std::string usageText();

// What --version writes: the version, copyright and license.
std::string_view versionText();

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_COMMAND_LINE_H_
