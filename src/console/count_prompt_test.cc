#include "console/count_prompt.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "string_console.h"

namespace webpages {
namespace {

using testing::COUNT_PROMPT;

std::string prompts(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += COUNT_PROMPT;
  return text;
}

TEST(CountPromptTest, AsksUntilACountFromOneToTheMaximum) {
  const struct {
    std::string input;
    std::optional<std::int32_t> count;
    std::string output;
    std::string unread;  // left for the menu
  } cases[] = {
      {"1\n", 1, prompts(1), "\n"},
      {"100000\n", 100000, prompts(1), "\n"},
      {"0\n-5\n100001\n3\n", 3, prompts(4), "\n"},
      {"010", 8, prompts(1), ""},
      {"0x1f", 31, prompts(1), ""},
      {"08\n", 8, prompts(2), "\n"},  // 0, then the 8 left in the input
      {"5 p\n", 5, prompts(1), " p\n"},
      {"0x 4", 4, prompts(2), ""},
      {"abc def\n7\n", 7, prompts(2), "\n"},  // the rest of the line goes
      {"x 9\n6", 6, prompts(2), ""},
      {"-x\n2", 2, prompts(2), ""},
      {"99999999999 3", 3, prompts(2), ""},  // too large for 32 bits
      {"4294967297 3", 3, prompts(2), ""},   // 2^32 + 1 is not read as 1
      {"", std::nullopt, prompts(1) + "\n", ""},
      {"0\n", std::nullopt, prompts(2) + "\n", ""},
      {"abc", std::nullopt, prompts(2) + "\n", ""},  // dropped, then the end
      {"abc\n", std::nullopt, prompts(2) + "\n", ""},
      {"-", std::nullopt, prompts(2) + "\n", ""},  // a sign alone holds no number
      {"+", std::nullopt, prompts(2) + "\n", ""},
      {" -", std::nullopt, prompts(2) + "\n", ""},
      {"-\n", std::nullopt, prompts(2) + "\n", ""},
  };
  for (const auto& c : cases) {
    testing::StringConsole console(c.input);
    EXPECT_EQ(promptPageCount(console.in(), console.out()), c.count) << c.input;
    EXPECT_EQ(console.written(), c.output) << c.input;
    EXPECT_EQ(console.unread(), c.unread) << c.input;
    // Given a stream for them, each answer not taken gets its reason there:
    // one for each prompt after the first.
    testing::StringConsole again(c.input);
    std::ostringstream reasons;
    EXPECT_EQ(promptPageCount(again.in(), again.out(), &reasons), c.count) << c.input;
    EXPECT_EQ(again.written(), c.output) << c.input;
    std::string wanted;
    for (std::size_t i = COUNT_PROMPT.size(); i < c.output.size() - 1; i += COUNT_PROMPT.size()) {
      wanted += testing::COUNT_WANTED;
    }
    EXPECT_EQ(reasons.str(), wanted) << c.input;
  }
}

}  // namespace
}  // namespace webpages
