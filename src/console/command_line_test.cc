#include "console/command_line.h"

#include <gtest/gtest.h>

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
      {{"--version", "--help"}, "URLs", "", Action::HELP, true},
      {{"-x"}, "URLs", "unrecognized option '-x'", Action::USAGE_ERROR, true},
      {{"--frobnicate"}, "URLs", "unrecognized option '--frobnicate'", Action::USAGE_ERROR, true},
      {{"--help=yes"},
       "URLs",
       "option '--help' doesn't allow an argument",
       Action::USAGE_ERROR,
       true},
      {{"-f"}, "URLs", "option '-f' requires an argument", Action::USAGE_ERROR, true},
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

}  // namespace
}  // namespace webpages
