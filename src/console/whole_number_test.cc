#include "console/whole_number.h"

#include <gtest/gtest.h>

#include <string>

#include "string_console.h"

namespace webpages {
namespace {

using Kind = WholeNumber::Kind;

TEST(WholeNumberTest, ReadsSignBaseAndAtMostFifteenCharacters) {
  const struct {
    std::string input;
    Kind kind;
    std::int32_t value;
    std::string unread;
  } cases[] = {
      {"42\n", Kind::kNumber, 42, "\n"},
      {" \t\r\n\v\f7 p", Kind::kNumber, 7, " p"},
      {"+7x", Kind::kNumber, 7, "x"},
      {"-5", Kind::kNumber, -5, ""},
      {"010", Kind::kNumber, 8, ""},
      {"0x1f", Kind::kNumber, 31, ""},
      {"0X1F", Kind::kNumber, 31, ""},
      {"-0x10", Kind::kNumber, -16, ""},
      {"08", Kind::kNumber, 0, "8"},  // 8 is no octal digit
      {"0", Kind::kNumber, 0, ""},
      {"0x", Kind::kNumber, 0, ""},  // the prefix is taken
      {"0xg", Kind::kNumber, 0, "g"},
      {"1e5", Kind::kNumber, 1, "e5"},
      {"12.5", Kind::kNumber, 12, ".5"},
      {"2147483647", Kind::kNumber, INT32_MAX, ""},
      {"-2147483648", Kind::kNumber, INT32_MIN, ""},
      {"0x7fffffff", Kind::kNumber, INT32_MAX, ""},
      {"2147483648", Kind::kOutOfRange, 0, ""},
      {"-2147483649", Kind::kOutOfRange, 0, ""},
      {"0x80000000", Kind::kOutOfRange, 0, ""},
      // Fifteen characters in all, sign and prefix included.
      {"123456789012345678", Kind::kOutOfRange, 0, "678"},
      {std::string(15, '0') + "123", Kind::kNumber, 0, "123"},
      {"-" + std::string(14, '0') + "123", Kind::kNumber, 0, "123"},
      {"0x" + std::string(13, '0') + "1f", Kind::kNumber, 0, "1f"},
      {std::string(14, '0') + "1234", Kind::kNumber, 1, "234"},
      {"+" + std::string(13, '0') + "1234", Kind::kNumber, 1, "234"},
      {"abc", Kind::kNoNumber, 0, "abc"},
      {"-x", Kind::kNoNumber, 0, "x"},  // the sign is taken
      {"+-1", Kind::kNoNumber, 0, "-1"},
      {"", Kind::kEnd, 0, ""},
      {" \n ", Kind::kEnd, 0, ""},
      {"-", Kind::kEnd, 0, ""},
  };
  for (const auto& c : cases) {
    testing::StringConsole console(c.input);
    const WholeNumber number = readWholeNumber(console.in());
    EXPECT_EQ(number.kind, c.kind) << c.input;
    EXPECT_EQ(number.value, c.value) << c.input;
    EXPECT_EQ(console.unread(), c.unread) << c.input;
  }
}

}  // namespace
}  // namespace webpages
