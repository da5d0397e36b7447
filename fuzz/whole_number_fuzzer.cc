// Reads a whole number from random bytes and checks what was taken and the
// value against the number's own digits.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/whole_number.h"
#include "string_console.h"

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Aborts in every build, unlike assert(), which NDEBUG removes; the fuzzer reports the abort as a
// crash.
void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using webpages::WholeNumber;
  const std::string input(reinterpret_cast<const char*>(data), size);
  webpages::testing::StringConsole console(input);
  const WholeNumber number = webpages::readWholeNumber(console.in());
  const std::string rest = console.unread();
  // What is left must be a suffix of the input, so the length of what was taken can be had by
  // subtraction below.
  check(input.size() >= rest.size() &&
        input.compare(input.size() - rest.size(), rest.size(), rest) == 0);

  std::size_t start = 0;
  while (start < input.size() && space(input[start])) ++start;
  const std::string token = input.substr(start, input.size() - rest.size() - start);
  check(token.size() <= webpages::MAX_NUMBER_LENGTH);

  std::size_t at = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) at = 1;
  switch (number.kind) {
    case WholeNumber::Kind::END:
      // Only white space and perhaps a sign came before the end: for "  -", start 2 plus at 1 is
      // the size, 3.
      check(start + at == input.size());
      return 0;
    case WholeNumber::Kind::NO_NUMBER:
      check(at == token.size() && !(rest[0] >= '0' && rest[0] <= '9'));
      return 0;
    default:
      break;
  }
  // A lone "0" gets base 8 with no digits left, so its magnitude stays 0, as does that of a bare
  // "0x".
  int base = 10;
  if (token.compare(at, 2, "0x") == 0 || token.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  } else if (token[at] == '0') {
    base = 8;
    at += 1;
  }
  std::int64_t magnitude = 0;
  if (at < token.size()) {
    const auto parsed =
        std::from_chars(token.data() + at, token.data() + token.size(), magnitude, base);
    check(parsed.ptr == token.data() + token.size());
  }
  // Stopping early is right only at the length limit or at a non-digit.
  if (token.size() < webpages::MAX_NUMBER_LENGTH && !rest.empty()) {
    std::int64_t ignored;
    const char next = rest[0];
    // After just "0" an x belongs to the prefix, so stopping there is wrong; after "00" it is an
    // ordinary non-digit.
    const bool prefix_letter = base == 8 && at == token.size() && (next == 'x' || next == 'X');
    // from_chars() leaves its pointer at the start when the character is no digit in this base, as
    // with '8' after "07".
    check(!prefix_letter && std::from_chars(&next, &next + 1, ignored, base).ptr == &next);
  }
  // In 64 bits, 2147483648 can be negated to INT32_MIN, which fits, while the positive value does
  // not.
  const std::int64_t value = negative ? -magnitude : magnitude;
  const bool fits = value >= INT32_MIN && value <= INT32_MAX;
  check(fits == (number.kind == WholeNumber::Kind::NUMBER));
  check(!fits || number.value == value);
  return 0;
}
