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
  return parseCommandLine(static_cast<int>(args.size()), argv.data(), Charset::kSingleByte);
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
      {{}, "URLs", "", Action::kRun, true},
      {{"-f", "list.txt"}, "list.txt", "", Action::kRun, true},
      {{"-flist.txt"}, "list.txt", "", Action::kRun, true},
      {{"--file=a b"}, "a b", "", Action::kRun, true},
      {{"--file", "-"},
       "-",
       "the page file cannot be standard input, which carries the commands",
       Action::kUsageError,
       true},
      {{"-f-"},
       "-",
       "the page file cannot be standard input, which carries the commands",
       Action::kUsageError,
       true},
      {{"--file="}, "", "the page file's name is empty", Action::kUsageError, true},
      {{"-f", ""}, "", "the page file's name is empty", Action::kUsageError, true},
      {{"./-"}, "URLs", "extra operand './-'", Action::kUsageError, true},
      {{"-f", "./-"}, "./-", "", Action::kRun, true},
      {{"--no-line-editing"}, "URLs", "", Action::kRun, false},
      {{"--no-line"}, "URLs", "", Action::kRun, false},  // a unique abbreviation
      {{"-h"}, "URLs", "", Action::kHelp, true},
      {{"--help"}, "URLs", "", Action::kHelp, true},
      {{"-V"}, "URLs", "", Action::kVersion, true},
      {{"--version", "--help"}, "URLs", "", Action::kHelp, true},
      {{"-x"}, "URLs", "unrecognized option '-x'", Action::kUsageError, true},
      {{"--frobnicate"}, "URLs", "unrecognized option '--frobnicate'", Action::kUsageError, true},
      {{"--help=yes"},
       "URLs",
       "option '--help' doesn't allow an argument",
       Action::kUsageError,
       true},
      {{"-f"}, "URLs", "option '-f' requires an argument", Action::kUsageError, true},
      {{"--file"}, "URLs", "option '--file' requires an argument", Action::kUsageError, true},
      {{"extra"}, "URLs", "extra operand 'extra'", Action::kUsageError, true},
      // What was given is quoted, visible and on one line.
      {{"a\nb"}, "URLs", "extra operand 'a\\012b'", Action::kUsageError, true},
      {{"it's"}, "URLs", "extra operand 'it\\'s'", Action::kUsageError, true},
      {{"--\x1b[6n"}, "URLs", "unrecognized option '--\\033[6n'", Action::kUsageError, true},
      {{"-f", "a", "b"}, "a", "extra operand 'b'", Action::kUsageError, true},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += " " + arg;
    const CommandLine parsed = parse(c.args);
    EXPECT_EQ(parsed.action, c.action) << name;
    EXPECT_EQ(parsed.error, c.error) << name;
    if (c.action == Action::kRun) {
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

}  // namespace
}  // namespace webpages
