// webpages: keeps a list of web page addresses for one run, seeded from a
// page file and driven by one-letter commands on standard input.
#include <cerrno>
#include <clocale>
#include <iostream>
#include <string_view>

#include "console/command_line.h"
#include "console/console_input.h"
#include "console/console_output.h"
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

}  // namespace

int main(int argc, char** argv) {
  // The character set alone: it tells which bytes are control characters.
  webpages::discard(std::setlocale(LC_CTYPE, ""));
  const webpages::Charset charset = webpages::localeCharset();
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
  const std::string& path = command_line.page_file;
  const bool explain = webpages::Terminal::explains();
  const auto seed = [&list, &path, charset, explain](std::int32_t count) {
    bool created = false;
    const auto failure = webpages::load(list, count, path.c_str(), &created);
    if (failure) webpages::reportLoadFailure(std::cerr, *failure, path, charset);
    // The page file read when none is named is made without a word.
    if (created && explain && path != webpages::PAGE_FILE_NAME) {
      webpages::reportCreated(std::cerr, path, charset);
    }
    return !failure;
  };
  return webpages::runSession(in, out, list, seed, std::cerr, terminal.display(), explain);
}
