#include "console/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace webpages {
namespace {

CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "webpages");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data(), Charset::OTHER);
}

TEST(CommandLineTest, ReadsTheOptions) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> args;
    std::string page_file;
    std::string error;
    Action action;
    bool line_editing;
  } cases[] = {
      {{}, "URLs", "", Action::RUN, true},
      {{"-f", "list.txt"}, "list.txt", "", Action::RUN, true},
      {{"-flist.txt"}, "list.txt", "", Action::RUN, true},
      {{"--file=a b"}, "a b", "", Action::RUN, true},
      {{"--file", "-"},
       "-",
       "the page file cannot be standard input, which carries the commands",
       Action::USAGE_ERROR,
       true},
      {{"-f-"},
       "-",
       "the page file cannot be standard input, which carries the commands",
       Action::USAGE_ERROR,
       true},
      {{"--file="}, "", "the page file's name is empty", Action::USAGE_ERROR, true},
      {{"-f", ""}, "", "the page file's name is empty", Action::USAGE_ERROR, true},
      {{"./-"}, "URLs", "extra operand './-'", Action::USAGE_ERROR, true},
      {{"-f", "./-"}, "./-", "", Action::RUN, true},
      {{"--no-line-editing"}, "URLs", "", Action::RUN, false},
      {{"--no-line"}, "URLs", "", Action::RUN, false},  // a unique abbreviation
      {{"-h"}, "URLs", "", Action::HELP, true},
      {{"--help"}, "URLs", "", Action::HELP, true},
      {{"-V"}, "URLs", "", Action::VERSION, true},
      // --help and --version answer as soon as they come, left to right.
      {{"--version", "--help"}, "URLs", "", Action::VERSION, true},
      {{"--help", "--version"}, "URLs", "", Action::HELP, true},
      {{"--help", "--bogus"}, "URLs", "", Action::HELP, true},
      {{"--version", "--bogus"}, "URLs", "", Action::VERSION, true},
      {{"--help", "--file="}, "URLs", "", Action::HELP, true},
      {{"-hx"}, "URLs", "", Action::HELP, true},
      {{"stray", "--help"}, "URLs", "", Action::HELP, true},
      {{"--bogus", "--help"}, "URLs", "unrecognized option '--bogus'", Action::USAGE_ERROR, true},
      {{"--file=", "--help"}, "", "the page file's name is empty", Action::USAGE_ERROR, true},
      // getopt_long()'s own words for what it refuses.
      {{"-x"}, "URLs", "invalid option -- 'x'", Action::USAGE_ERROR, true},
      {{"--no-pager", "-Vx"}, "URLs", "", Action::VERSION, true},
      {{"--no-pager", "-xV"}, "URLs", "invalid option -- 'x'", Action::USAGE_ERROR, true},
      {{"--no"},
       "URLs",
       "option '--no' is ambiguous; possibilities: '--no-line-editing' '--no-pager'",
       Action::USAGE_ERROR,
       true},
      {{"--no=x"},
       "URLs",
       "option '--no=x' is ambiguous; possibilities: '--no-line-editing' '--no-pager'",
       Action::USAGE_ERROR,
       true},
      // The name before "=" is all of it: a name of one letter starts no
      // option here.
      {{"--x=1"}, "URLs", "unrecognized option '--x=1'", Action::USAGE_ERROR, true},
      {{"--fi"}, "URLs", "option '--file' requires an argument", Action::USAGE_ERROR, true},
      {{"--he=1"}, "URLs", "option '--help' doesn't allow an argument", Action::USAGE_ERROR, true},
      {{"--frobnicate"}, "URLs", "unrecognized option '--frobnicate'", Action::USAGE_ERROR, true},
      {{"--help=yes"},
       "URLs",
       "option '--help' doesn't allow an argument",
       Action::USAGE_ERROR,
       true},
      {{"-f"}, "URLs", "option requires an argument -- 'f'", Action::USAGE_ERROR, true},
      {{"--no-pager", "-f"},
       "URLs",
       "option requires an argument -- 'f'",
       Action::USAGE_ERROR,
       true},
      {{"--file"}, "URLs", "option '--file' requires an argument", Action::USAGE_ERROR, true},
      {{"extra"}, "URLs", "extra operand 'extra'", Action::USAGE_ERROR, true},
      // What was given is quoted, visible and on one line.
      {{"a\nb"}, "URLs", "extra operand 'a\\012b'", Action::USAGE_ERROR, true},
      {{"it's"}, "URLs", "extra operand 'it\\'s'", Action::USAGE_ERROR, true},
      {{"--\x1b[6n"}, "URLs", "unrecognized option '--\\033[6n'", Action::USAGE_ERROR, true},
      {{"-f", "a", "b"}, "a", "extra operand 'b'", Action::USAGE_ERROR, true},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += " " + arg;
    const CommandLine parsed = parse(c.args);
    EXPECT_EQ(parsed.action, c.action) << name;
    EXPECT_EQ(parsed.error, c.error) << name;
    if (c.action == Action::RUN) {
      EXPECT_EQ(parsed.page_file, c.page_file) << name;
      EXPECT_EQ(parsed.line_editing, c.line_editing) << name;
    }
  }
}

TEST(CommandLineTest, VersionComesFromTheBuild) {
  const std::string version(versionText());
  EXPECT_EQ(version.substr(0, version.find('\n')), "webpages " WEBPAGES_VERSION);
  EXPECT_NE(version.find("GPLv3+"), std::string::npos);
  EXPECT_EQ(std::string(usageText()).rfind("Usage: webpages [OPTION]...\n", 0), 0u);
}

// --help says, as GNU tools do, what each exit status means, which
// variables the program reads, and where the manual is.
TEST(CommandLineTest, HelpNamesTheStatusesTheEnvironmentAndTheManual) {
  const std::string usage(usageText());
  for (const char* text : {"Exit status:\n", "\n 0  ", "\n 1  ", "\n 2  ", "signal",
                           "WEBPAGES_PAGER", "PAGER", "LESS", "TERM"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(usage.substr(usage.rfind('\n', usage.size() - 2) + 1),
            "Full documentation: man webpages\n");
  std::size_t longest = 0;
  for (std::size_t start = 0; start < usage.size();) {
    const std::size_t end = usage.find('\n', start);
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  EXPECT_LE(longest, 79u);  // fits a terminal of 80 columns
}

// The whole of the file at `path` from the top of the checkout; empty when
// it cannot be read. The checkout is found from this file's own path.
std::string checkoutFile(const std::string& path) {
  const std::filesystem::path top = std::filesystem::path(__FILE__).parent_path() / ".." / "..";
  std::ifstream file(top / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The part of `text` from the first `start` up to the next `end`, or its
// end; empty when `start` is not found.
std::string section(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  if (from == std::string::npos) return "";
  return text.substr(from, text.find(end, from + start.size()) - from);
}

// Every option that `text` names: -x or --name, standing after no letter,
// digit or dash.
std::set<std::string> optionsNamedIn(const std::string& text) {
  static const std::regex OPTION("(^|[^A-Za-z0-9-])(--?[A-Za-z][-A-Za-z]*)");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), OPTION);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[2]);
  }
  return found;
}

// The lines of `text` that come right after a line that starts with
// `mark`, or that start with it themselves when `after` is false.
std::string linesMarked(const std::string& text, const std::string& mark, bool after) {
  std::istringstream lines(text);
  std::string marked;
  bool take = false;
  for (std::string line; std::getline(lines, line);) {
    if (take) marked += line + "\n";
    const bool starts = line.rfind(mark, 0) == 0;
    take = after && starts;
    if (!after && starts) marked += line + "\n";
  }
  return marked;
}

// --help, the rows of the README's table of options, the tags of the
// manual page's OPTIONS and the bash completion name the same options, so
// that none of them drifts from the table that the parser reads.
TEST(CommandLineTest, HelpReadmeManualPageAndCompletionNameTheSameOptions) {
  const std::string usage = usageText();
  std::string columns;  // the first column of each option's lines in --help
  for (const std::string& line : {section(usage, "\n  -", "\n\n")}) {
    std::istringstream lines(line);
    for (std::string row; std::getline(lines, row);) columns += row.substr(0, 25) + "\n";
  }
  const std::set<std::string> help = optionsNamedIn(columns);
  EXPECT_EQ(help, (std::set<std::string>{"-f", "--file", "--no-line-editing", "--no-pager", "-h",
                                         "--help", "-V", "--version"}));

  const std::string readme =
      linesMarked(section(checkoutFile("README.md"), "\n## Options\n", "\n## "), "| `", false);
  ASSERT_FALSE(readme.empty()) << "README.md has no table in its section Options";
  EXPECT_EQ(optionsNamedIn(readme), help) << "README.md";

  std::string manual = linesMarked(
      section(checkoutFile("man/webpages.1"), "\n.SH OPTIONS\n", "\n.SH "), ".TP", true);
  ASSERT_FALSE(manual.empty()) << "man/webpages.1 has no option in its section OPTIONS";
  manual = std::regex_replace(manual, std::regex(R"(\\f[BIRP])"), " ");
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  EXPECT_EQ(optionsNamedIn(manual), help) << "man/webpages.1";

  // The words after compgen -W, between single quotes.
  const std::string completion = section(
      section(checkoutFile("packaging/webpages.bash-completion"), "compgen -W", "' "), "'", "\n\n");
  ASSERT_FALSE(completion.empty()) << "the bash completion lists no options";
  EXPECT_EQ(optionsNamedIn(completion), help) << "packaging/webpages.bash-completion";
}

}  // namespace
}  // namespace webpages
