#include "console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webpages {
namespace {

CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "webpages");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLineTest, ReadsTheOptions) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string page_file;
    bool line_editing;
    std::string error;
  } cases[] = {
      {{}, Action::kRun, "URLs", true, ""},
      {{"-f", "list.txt"}, Action::kRun, "list.txt", true, ""},
      {{"-flist.txt"}, Action::kRun, "list.txt", true, ""},
      {{"--file=a b"}, Action::kRun, "a b", true, ""},
      {{"--file", "-"}, Action::kRun, "-", true, ""},
      {{"--no-line-editing"}, Action::kRun, "URLs", false, ""},
      {{"--no-line"}, Action::kRun, "URLs", false, ""},  // a unique abbreviation
      {{"-h"}, Action::kHelp, "URLs", true, ""},
      {{"--help"}, Action::kHelp, "URLs", true, ""},
      {{"-V"}, Action::kVersion, "URLs", true, ""},
      {{"--version", "--help"}, Action::kHelp, "URLs", true, ""},
      {{"-x"}, Action::kUsageError, "URLs", true, "unrecognized option '-x'"},
      {{"--frobnicate"}, Action::kUsageError, "URLs", true, "unrecognized option '--frobnicate'"},
      {{"--help=yes"},
       Action::kUsageError,
       "URLs",
       true,
       "option '--help' doesn't allow an argument"},
      {{"-f"}, Action::kUsageError, "URLs", true, "option '-f' requires an argument"},
      {{"--file"}, Action::kUsageError, "URLs", true, "option '--file' requires an argument"},
      {{"extra"}, Action::kUsageError, "URLs", true, "extra operand 'extra'"},
      {{"-f", "a", "b"}, Action::kUsageError, "a", true, "extra operand 'b'"},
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
