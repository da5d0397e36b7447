#include "console/command_line.h"

#include <getopt.h>

#include "console/visible_text.h"
#include "store/page_file.h"

#ifndef WEBPAGES_VERSION
#error "WEBPAGES_VERSION must be defined by the build"
#endif

namespace webpages {

namespace {

constexpr std::string_view USAGE =
    "Usage: webpages [OPTION]...\n"
    "Keep a list of web page addresses for one run: seed it from the first lines\n"
    "of a page file, then answer one-letter commands on standard input.\n"
    "\n"
    "  -f, --file=FILE        seed from FILE, not URLs in the working directory\n"
    "      --no-line-editing  read a terminal as plain lines: no editing keys,\n"
    "                         history or completion\n"
    "      --no-pager         never show a long listing through a pager\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "At start the program asks how many pages to take in (1 to 100000) and reads\n"
    "that many lines of the page file, one URL per line; a missing page file is\n"
    "created empty, and the file is never written. Then each command is one\n"
    "letter: i URL inserts, d URL deletes, m URL tells whether a URL is stored,\n"
    "w URL tells its position, s sorts, p prints all pages, q quits.\n"
    "\n"
    "Exit status:\n"
    " 0  after q or at the end of input, when no error was reported\n"
    " 1  after a page-file error, or when standard input or output failed\n"
    " 2  for a wrong option or an operand\n"
    "A signal that ends the program gives the status a shell shows for it (130\n"
    "after SIGINT).\n"
    "\n"
    "Environment:\n"
    "  WEBPAGES_PAGER, PAGER  the pager for long listings at a terminal (else\n"
    "                         less, else more); empty or cat for none\n"
    "  LESS                   options for less; FRX when unset\n"
    "  LC_ALL, LC_CTYPE,      the locale, whose character set decides how URLs\n"
    "  LANG                   are shown at a terminal\n"
    "  TERM                   the terminal's type, for line editing\n"
    "\n"
    "Full documentation: man webpages\n";

constexpr std::string_view VERSION =
    "webpages " WEBPAGES_VERSION
    "\n"
    "Copyright (C) 2026 the webpages developers.\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Long options with no short form.
constexpr int NO_LINE_EDITING = 256;
constexpr int NO_PAGER = 257;

}  // namespace

std::string_view usageText() { return USAGE; }

std::string_view versionText() { return VERSION; }

CommandLine parseCommandLine(int argc, char** argv, Charset charset) {
  static constexpr option OPTIONS[] = {
      {"file", required_argument, nullptr, 'f'},
      {"no-line-editing", no_argument, nullptr, NO_LINE_EDITING},
      {"no-pager", no_argument, nullptr, NO_PAGER},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine command_line;
  command_line.page_file = PAGE_FILE_NAME;
  const auto wrong = [&command_line](std::string error) {
    command_line.action = CommandLine::Action::USAGE_ERROR;
    command_line.error = std::move(error);
    return command_line;
  };
  // The messages are the program's own ("webpages: ..."), and parsing
  // starts afresh at every call.
  opterr = 0;
  optind = 0;
  bool help = false;
  bool version = false;
  for (int c = 0; (c = getopt_long(argc, argv, ":f:hV", OPTIONS, nullptr)) != -1;) {
    // What was given, for the messages: a long option as typed, up to any
    // '=', or a short one.
    const std::string_view word = argv[optind - 1];
    const bool long_form = word.substr(0, 2) == "--";
    const std::string given = long_form ? std::string(word.substr(0, word.find('=')))
                                        : "-" + std::string(1, static_cast<char>(optopt));
    switch (c) {
      case 'f':
        command_line.page_file = optarg;
        if (command_line.page_file.empty()) return wrong("the page file's name is empty");
        if (command_line.page_file == "-") {
          return wrong("the page file cannot be standard input, which carries the commands");
        }
        break;
      case NO_LINE_EDITING:
        command_line.line_editing = false;
        break;
      case NO_PAGER:
        command_line.paging = false;
        break;
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case ':':
        return wrong("option " + quoted(given, charset) + " requires an argument");
      default:
        if (long_form && optopt != 0)
          return wrong("option " + quoted(given, charset) + " doesn't allow an argument");
        return wrong("unrecognized option " +
                     quoted(long_form ? word : std::string_view(given), charset));
    }
  }
  if (help) {
    command_line.action = CommandLine::Action::HELP;
  } else if (version) {
    command_line.action = CommandLine::Action::VERSION;
  } else if (optind < argc) {
    return wrong("extra operand " + quoted(argv[optind], charset));
  }
  return command_line;
}

}  // namespace webpages
