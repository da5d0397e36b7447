/*
 * Feeds readWholeNumber() a table of typed inputs and checks the kind, the value and the text it
 * leaves behind. The leftover counts as much as the number, since the next read of the same input
 * starts there.
 */
#include "console/whole_number.h"

#include <gtest/gtest.h>

#include <string>

#include "string_console.h"

namespace webpages {
namespace {

using Kind = WholeNumber::Kind;

// The length limit cuts the digits before the range is checked: "123456789012345678" is read as
// 123456789012345, which is above INT32_MAX, so the row expects OUT_OF_RANGE with "678" left.
TEST(WholeNumberTest, ReadsSignBaseAndAtMostFifteenCharacters) {
  const struct {
    std::string input;
    Kind kind;
    std::int32_t value;
    // Input that must remain after the call, empty where all of it is taken.
    std::string unread;
  } cases[] = {
      {"42\n", Kind::NUMBER, 42, "\n"},
      {" \t\r\n\v\f7 p", Kind::NUMBER, 7, " p"},
      {"+7x", Kind::NUMBER, 7, "x"},
      {"-5", Kind::NUMBER, -5, ""},
      {"010", Kind::NUMBER, 8, ""},
      {"0x1f", Kind::NUMBER, 31, ""},
      {"0X1F", Kind::NUMBER, 31, ""},
      {"-0x10", Kind::NUMBER, -16, ""},
      {"08", Kind::NUMBER, 0, "8"},  // 8 is no octal digit
      {"0", Kind::NUMBER, 0, ""},
      {"0x", Kind::NUMBER, 0, ""},  // the prefix is taken
      {"0xg", Kind::NUMBER, 0, "g"},
      {"1e5", Kind::NUMBER, 1, "e5"},
      {"12.5", Kind::NUMBER, 12, ".5"},
      {"2147483647", Kind::NUMBER, INT32_MAX, ""},
      {"-2147483648", Kind::NUMBER, INT32_MIN, ""},
      {"0x7fffffff", Kind::NUMBER, INT32_MAX, ""},
      {"2147483648", Kind::OUT_OF_RANGE, 0, ""},
      {"-2147483649", Kind::OUT_OF_RANGE, 0, ""},
      {"0x80000000", Kind::OUT_OF_RANGE, 0, ""},
      // Fifteen characters in all, sign and prefix included.
      {"123456789012345678", Kind::OUT_OF_RANGE, 0, "678"},
      {std::string(15, '0') + "123", Kind::NUMBER, 0, "123"},
      {"-" + std::string(14, '0') + "123", Kind::NUMBER, 0, "123"},
      {"0x" + std::string(13, '0') + "1f", Kind::NUMBER, 0, "1f"},
      {std::string(14, '0') + "1234", Kind::NUMBER, 1, "234"},
      {"+" + std::string(13, '0') + "1234", Kind::NUMBER, 1, "234"},
      {"abc", Kind::NO_NUMBER, 0, "abc"},
      {"-x", Kind::NO_NUMBER, 0, "x"},  // the sign is taken
      {"+-1", Kind::NO_NUMBER, 0, "-1"},
      {"", Kind::END, 0, ""},
      {" \n ", Kind::END, 0, ""},
      {"-", Kind::NO_NUMBER, 0, ""},  // a sign alone, at the end of input
      {"+", Kind::NO_NUMBER, 0, ""},
  };
  for (const auto& c : cases) {
    // A new console for each row keeps one row's leftover out of the next.
    testing::StringConsole console(c.input);
    const WholeNumber number = readWholeNumber(console.in());
    EXPECT_EQ(number.kind, c.kind) << c.input;
    EXPECT_EQ(number.value, c.value) << c.input;
    // Catches a read that stops too early or too late though kind and value are right: "08" must
    // give 0 and leave "8".
    EXPECT_EQ(console.unread(), c.unread) << c.input;
  }
}

}  // namespace
}  // namespace webpages
