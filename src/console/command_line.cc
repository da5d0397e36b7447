#include "console/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "console/visible_text.h"
#include "store/page_file.h"

#ifndef WEBPAGES_VERSION
#error "WEBPAGES_VERSION must be defined by the build"
#endif

namespace webpages {

namespace {

// Long options with no short form.
constexpr int NO_LINE_EDITING = 256;
constexpr int NO_PAGER = 257;

// One option: what getopt_long() reads, and its lines in --help.
struct OptionRow {
  const char* name;       // the long form, after "--"
  const char* argument;   // what the option takes, as --help names it; nullptr for nothing
  std::string_view help;  // what it does; each '\n' starts another line
  int id;                 // what getopt_long() returns for it
  char short_name;        // the short form, after "-"; 0 for none
};

// Every option, in the order of --help. The parser and --help read this
// table; a test checks that the README, the manual page and the bash
// completion name the same options.
constexpr OptionRow OPTIONS[] = {
    {"file", "FILE", "seed from FILE, not URLs in the working directory", 'f', 'f'},
    {"no-line-editing", nullptr,
     "read a terminal as plain lines: no editing keys,\nhistory or completion", NO_LINE_EDITING, 0},
    {"no-pager", nullptr, "never show a long listing through a pager", NO_PAGER, 0},
    {"help", nullptr, "show this help and exit", 'h', 'h'},
    {"version", nullptr, "show the version and exit", 'V', 'V'},
};
constexpr std::size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

// Where the text of each option starts in --help.
constexpr std::size_t HELP_COLUMN = 25;

constexpr std::string_view USAGE_BEFORE_OPTIONS =
    "Usage: webpages [OPTION]...\n"
    "Keep a list of web page addresses for one run: seed it from the first lines\n"
    "of a page file, then answer one-letter commands on standard input.\n"
    "\n";

constexpr std::string_view USAGE_AFTER_OPTIONS =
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

// The option whose getopt_long() result is `id`; nullptr for none.
const OptionRow* optionWithId(int id) {
  for (const OptionRow& row : OPTIONS) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The long options that `name` (what came after "--", up to any '=')
// abbreviates, as getopt_long() matches them: none when `name` is one
// in full.
std::vector<const OptionRow*> optionsAbbreviatedBy(std::string_view name) {
  std::vector<const OptionRow*> found;
  for (const OptionRow& row : OPTIONS) {
    const std::string_view full = row.name;
    if (full == name) return {};
    if (full.substr(0, name.size()) == name) found.push_back(&row);
  }
  return found;
}

// "--" and the long name of the option whose id is `id`.
// REQUIRES: an option has that id.
std::string longForm(int id) {
  const OptionRow* const row = optionWithId(id);
  assert(row != nullptr);
  return std::string("--") + row->name;
}

// The option letter `letter` as getopt_long() names it, alone.
std::string shortForm(int letter) { return std::string(1, static_cast<char>(letter)); }

// What is wrong with `word`, a long option that names no option in full
// or by a unique abbreviation, in getopt_long()'s words.
std::string unknownLongOption(std::string_view word, Charset charset) {
  const std::vector<const OptionRow*> possible =
      optionsAbbreviatedBy(word.substr(2, word.find('=') - 2));
  if (possible.size() < 2) return "unrecognized option " + quoted(word, charset);
  std::string error = "option " + quoted(word, charset) + " is ambiguous; possibilities:";
  for (const OptionRow* row : possible) error += " " + quoted(longForm(row->id), charset);
  return error;
}

}  // namespace

std::string usageText() {
  std::string text(USAGE_BEFORE_OPTIONS);
  for (const OptionRow& row : OPTIONS) {
    std::string forms =
        row.short_name != 0 ? std::string("  -") + row.short_name + ", " : std::string(6, ' ');
    forms += std::string("--") + row.name;
    if (row.argument != nullptr) forms += std::string("=") + row.argument;
    forms.resize(std::max(forms.size() + 2, HELP_COLUMN), ' ');
    text += forms;
    for (std::size_t start = 0;;) {
      const std::size_t end = row.help.find('\n', start);
      text += row.help.substr(start, end - start);
      text += '\n';
      if (end == std::string_view::npos) break;
      text += std::string(HELP_COLUMN, ' ');
      start = end + 1;
    }
  }
  text += USAGE_AFTER_OPTIONS;
  return text;
}

std::string_view versionText() { return VERSION; }

CommandLine parseCommandLine(int argc, char** argv, Charset charset) {
  std::array<option, OPTION_COUNT + 1> long_options{};
  std::string short_options = ":";  // ':' reports a missing argument apart
  for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
    const OptionRow& row = OPTIONS[i];
    const int has_arg = row.argument != nullptr ? required_argument : no_argument;
    long_options[i] = {row.name, has_arg, nullptr, row.id};
    if (row.short_name != 0) {
      short_options += row.short_name;
      if (row.argument != nullptr) short_options += ':';
    }
  }
  CommandLine command_line;
  command_line.page_file = PAGE_FILE_NAME;
  const auto wrong = [&command_line](std::string error) {
    command_line.action = CommandLine::Action::USAGE_ERROR;
    command_line.error = std::move(error);
    return command_line;
  };
  // getopt_long() parses; the messages, in its words, are the program's
  // own ("webpages: ..."), so that a name in them is shown visibly. Parsing
  // starts afresh at every call.
  opterr = 0;
  optind = 0;
  for (int c = 0;
       (c = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1;) {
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
      // As GNU tools do, --help and --version answer as soon as they come,
      // whatever follows them.
      case 'h':
        command_line.action = CommandLine::Action::HELP;
        return command_line;
      case 'V':
        command_line.action = CommandLine::Action::VERSION;
        return command_line;
      case ':':
        // The option is the last of its word, so the word is behind optind.
        if (std::string_view(argv[optind - 1]).substr(0, 2) == "--") {
          return wrong("option " + quoted(longForm(optopt), charset) + " requires an argument");
        }
        return wrong("option requires an argument -- " + quoted(shortForm(optopt), charset));
      default:
        // getopt_long() leaves optopt 0 for a long option it does not
        // know or cannot tell, and sets it to the option's id for one given
        // an argument it does not take, which only a long option can be;
        // it has then gone past the word.
        if (optopt == 0) return wrong(unknownLongOption(argv[optind - 1], charset));
        if (optionWithId(optopt) != nullptr) {
          return wrong("option " + quoted(longForm(optopt), charset) +
                       " doesn't allow an argument");
        }
        return wrong("invalid option -- " + quoted(shortForm(optopt), charset));
    }
  }
  if (optind < argc) return wrong("extra operand " + quoted(argv[optind], charset));
  return command_line;
}

}  // namespace webpages
