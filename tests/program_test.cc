// End-to-end tests: the built program, run in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_runner.h"
#include "string_console.h"

namespace webpages {
namespace {

using namespace testing;

const std::string kPlain = pass(false);

ProgramResult run(const TempDir& dir, const std::string& input) {
  return runProgram(WEBPAGES_BINARY, dir.path(), input);
}

TEST(ProgramTest, SeedsFromThePageFileAndQuits) {
  TempDir dir;
  dir.write("URLs", "a\nb\nc\n");
  const ProgramResult result = run(dir, "2 p q\n");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({"a", "b"}) + kPlain);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "a\nb\nc\n");
}

TEST(ProgramTest, MissingPageFileIsLeftBehindEmpty) {
  TempDir dir;
  const ProgramResult result = run(dir, "10\np\nq\n");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({}) + kPlain);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "");
}

TEST(ProgramTest, EndOfInputEndsCleanly) {
  const struct {
    std::string input;
    std::string output;
    bool file_opened;
  } cases[] = {
      {"", kCountPrompt + "\n", false},
      {"0\n", kCountPrompt + kCountPrompt + "\n", false},
      {"junk", kCountPrompt + "\n", false},
      {"3", kCountPrompt + kMenuPrompt + "\n", true},
      {"3 i", kCountPrompt + kMenuPrompt + kUrlPrompt + "\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ProgramResult result = run(dir, c.input);
    EXPECT_EQ(result.out, c.output) << c.input;
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(dir.read("URLs") != "<missing>", c.file_opened) << c.input;
  }
}

TEST(ProgramTest, UnreadablePageFileIsReportedOnStandardError) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/URLs");
  const ProgramResult result = run(dir, "5 p q");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({}) + kPlain);
  EXPECT_EQ(result.err, "webpages: cannot read URLs: Is a directory\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace webpages
