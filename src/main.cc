// webpages: keeps a list of web page addresses for one run, seeded from a
// page file and driven by one-letter commands on standard input.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "console/command_line.h"
#include "console/console_input.h"
#include "console/console_output.h"
#include "console/fd_streams.h"
#include "console/messages.h"
#include "console/session.h"
#include "console/visible_text.h"
#include "store/page_file.h"
#include "store/web_page_list.h"
#if WEBPAGES_LINE_EDITING
#include "terminal/line_editor.h"
#include "terminal/pager.h"
#endif

namespace {

// Writes the text of --help or --version; returns the exit status.
int writeHelpOrVersion(std::string_view text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return 0;
  webpages::reportError(std::cerr, "write error", errno != 0 ? errno : EIO);
  return 1;
}

#if WEBPAGES_LINE_EDITING
// Line editing needs a terminal on both sides that can do more than print.
bool atCapableTerminal() {
  const char* const term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The character set alone: it tells which bytes are control characters.
  static_cast<void>(std::setlocale(LC_CTYPE, ""));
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
  webpages::FdOutput standard_output(STDOUT_FILENO);
  webpages::FdInput standard_input(STDIN_FILENO);
  webpages::InputSource* input = &standard_input;
  std::streambuf* output = &standard_output;
#if WEBPAGES_LINE_EDITING
  std::unique_ptr<webpages::LineEditor> editor;
  if (command_line.line_editing && atCapableTerminal()) {
    editor = webpages::LineEditor::open(list, STDOUT_FILENO);
  }
  if (editor) {
    input = editor.get();
    output = &editor->output();
  }
#endif
  std::optional<webpages::TerminalDisplay> terminal;
  if (isatty(STDOUT_FILENO) == 1) terminal = webpages::TerminalDisplay{charset, nullptr};
#if WEBPAGES_LINE_EDITING
  std::optional<webpages::Pager> pager;
  if (editor && command_line.paging) {
    const char* const path = std::getenv("PATH");
    const bool have_less = webpages::onPath("less", path != nullptr ? path : "/usr/bin:/bin");
    if (auto command = webpages::pagerCommand(&std::getenv, have_less)) {
      pager.emplace(std::move(*command), STDOUT_FILENO, charset);
      terminal->page = [&pager](std::string_view listing) { return pager->show(listing); };
    }
  }
#endif
  webpages::ConsoleOutput out(*output);
  webpages::ConsoleInput in(*input, out);
  const std::string& path = command_line.page_file;
  const auto seed = [&list, &path, charset](std::int32_t count) {
    const auto failure = webpages::load(list, count, path.c_str());
    if (failure) webpages::reportLoadFailure(std::cerr, *failure, path, charset);
    return !failure;
  };
  return webpages::runSession(in, out, list, seed, std::cerr, terminal);
}
