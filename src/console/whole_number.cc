#include "console/whole_number.h"

namespace webpages {

namespace {

// The value of `c` as a digit of `base`, or -1.
int digitValue(int c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

}  // namespace

WholeNumber readWholeNumber(ConsoleInput& in) {
  int c = in.skipWhiteSpace();
  std::size_t taken = 0;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.get();
    ++taken;
    c = in.peek();
  }
  // A sign alone is an answer that holds no number, wherever it ends.
  if (c == ConsoleInput::END)
    return {taken == 0 ? WholeNumber::Kind::END : WholeNumber::Kind::NO_NUMBER, 0};
  if (digitValue(c, 10) < 0) return {WholeNumber::Kind::NO_NUMBER, 0};

  int base = 10;
  if (c == '0') {
    base = 8;
    in.get();
    ++taken;
    c = in.peek();
    if (c == 'x' || c == 'X') {
      base = 16;
      in.get();
      ++taken;
      c = in.peek();
    }
  }
  // Fifteen digits at most, so the magnitude fits 64 bits in any base.
  std::int64_t magnitude = 0;
  for (int digit = 0; taken < MAX_NUMBER_LENGTH && (digit = digitValue(c, base)) >= 0;) {
    magnitude = magnitude * base + digit;
    in.get();
    if (++taken < MAX_NUMBER_LENGTH) c = in.peek();
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return {WholeNumber::Kind::OUT_OF_RANGE, 0};
  return {WholeNumber::Kind::NUMBER, static_cast<std::int32_t>(value)};
}

}  // namespace webpages
