// webpages: keeps a list of web page addresses for one run, seeded from a
// page file and driven by one-letter commands on standard input.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <iostream>
#include <string_view>

#include "console/command_line.h"
#include "console/console_input.h"
#include "console/console_output.h"
#include "console/count_prompt.h"
#include "console/menu.h"
#include "console/messages.h"
#include "console/session.h"
#include "console/visible_text.h"
#include "posix/discard.h"
#include "store/page_file.h"
#include "store/web_page_list.h"
#include "terminal/terminal.h"

namespace {

// Writes the text of --help or --version; returns the exit status.
int writeHelpOrVersion(std::string_view text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return 0;
  webpages::reportError(std::cerr, "write error", errno != 0 ? errno : EIO);
  return 1;
}

// Reads the user's locale for its character set alone, which tells which
// bytes are control characters.
webpages::Charset readLocaleCharset() {
  webpages::discard(std::setlocale(LC_CTYPE, ""));
  return webpages::localeCharset();
}

// Fills `list` with the first `count` pages of the page file `path`, and
// says on standard error why it stopped short, or that it made the file
// (unless `explain` is false or it is the default file, made without a
// word). `charset` is the one main() took, read from the locale when
// `shows_text`. Returns false if it reported an error.
bool seed(webpages::WebPageList& list, std::int32_t count, const std::string& path,
          webpages::Charset charset, bool shows_text, bool explain) {
  bool created = false;
  const std::optional<webpages::LoadFailure> failure =
      webpages::load(list, count, path.c_str(), &created);
  if (failure) {
    webpages::reportLoadFailure(std::cerr, *failure, path,
                                shows_text ? charset : readLocaleCharset());
  }
  if (created && explain && path != webpages::PAGE_FILE_NAME) {
    webpages::reportCreated(std::cerr, path, charset);
  }
  return !failure;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's character set matters only for text shown to a person: an
  // option quoted in a message, a terminal's screen, a message about the
  // page file. Reading the locale costs a start a dozen system calls, so a
  // run between pipes with no options reads it only for such a message;
  // until then the program is in the C locale.
  const bool shows_text = argc > 1 || isatty(STDIN_FILENO) == 1 || isatty(STDOUT_FILENO) == 1;
  const webpages::Charset charset = shows_text ? readLocaleCharset() : webpages::localeCharset();
  using webpages::CommandLine;
  const CommandLine command_line = webpages::parseCommandLine(argc, argv, charset);
  switch (command_line.action) {
    case CommandLine::Action::RUN:
      break;
    case CommandLine::Action::HELP:
      return writeHelpOrVersion(webpages::usageText());
    case CommandLine::Action::VERSION:
      return writeHelpOrVersion(webpages::versionText());
    case CommandLine::Action::USAGE_ERROR:
      webpages::reportUsageError(std::cerr, command_line.error);
      return 2;
  }

  webpages::WebPageList list;
  webpages::Terminal terminal(command_line, list, charset);
  webpages::ConsoleOutput out(terminal.output());
  webpages::ConsoleInput in(terminal.input(), out);
  const bool explain = webpages::Terminal::explains();
  const std::optional<std::int32_t> count =
      webpages::promptPageCount(in, out, explain ? &std::cerr : nullptr);
  bool seeded = true;
  if (count) {
    seeded = seed(list, *count, command_line.page_file, charset, shows_text, explain);
    webpages::runMenu(in, out, list, terminal.display());
  }
  return webpages::endSession(in, out, std::cerr, seeded);
}
