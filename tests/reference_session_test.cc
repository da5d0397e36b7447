// The real session against the plain model, on scripts that touch every
// rule; the fuzzer does the same on random bytes.
#include "reference_session.h"

#include <gtest/gtest.h>

#include <string>

#include "string_console.h"

namespace webpages::testing {
namespace {

TEST(ReferenceSessionTest, RealSessionAgreesWithTheModel) {
  const std::string k1000(1000, 'L');
  const struct {
    std::string input;
    std::string page_file;
  } cases[] = {
      {"3 p q", "a\nb\r\nc\nd\n"},
      {"0x2 p w b m a q", "a\nb\nb\n"},
      {"abc\n08 p i z i a w a d a w a s p q", "b\na\n"},
      {"99 p", std::string(999, 'x') + "\n" + std::string(1200, 'y') +
                   "\x1a"
                   "after\n"},
      {"5 i" + k1000 + " p m " + k1000.substr(1) + " x I q", std::string("n\0ul\nz", 6)},
      {"2 i a i b i a d a d a d a p w b q", ""},
      {"1 m", "only\n"},
      {"-", "a\n"},  // a sign alone at the end of input
      {"+", "a\n"},
      {"- 1 p", "a\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runSessionOn(c.input, c.page_file).out, referenceSession(c.input, c.page_file))
        << c.input;
  }
}

// One page deleted, then the list grown past the room it had: the slot
// counts that a delete starts must grow with the slots.
TEST(ReferenceSessionTest, OneDeleteThenGrowthKeepsPositions) {
  std::string input = "1 i a d a";
  for (int i = 0; i < 1100; ++i) input += " i u" + std::to_string(i);
  input += " w u5 w u1099 q";
  const std::string out = runSessionOn(input, "").out;
  EXPECT_EQ(out, referenceSession(input, ""));
  EXPECT_NE(out.find(positionAnswer(5) + pass(true) + positionAnswer(1099)), std::string::npos);
}

TEST(ReferenceSessionTest, ModelSplitsPagesAsTheFileRulesSay) {
  EXPECT_EQ(referencePages("a\r\nb\n\nc", 10), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(referencePages(std::string(999, 'x') + "\n", 10),
            (std::vector<std::string>{std::string(999, 'x'), ""}));
  EXPECT_EQ(referencePages("a\nb\x1a"
                           "c\n",
                           10),
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace webpages::testing
