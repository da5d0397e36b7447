// Reading a whole number typed at the console.
#ifndef WEBPAGES_CONSOLE_WHOLE_NUMBER_H_
#define WEBPAGES_CONSOLE_WHOLE_NUMBER_H_

#include <cstddef>
#include <cstdint>

#include "console/console_input.h"

namespace webpages {

// The most characters one number takes, its sign and base prefix included.
constexpr std::size_t MAX_NUMBER_LENGTH = 15;

struct WholeNumber {
  enum class Kind {
    kNumber,      // `value` holds the number read
    kOutOfRange,  // digits were read, but the value does not fit 32 bits
    kNoNumber,    // no digit where the number must start (after any sign)
    kEnd,         // the input ended before a digit
  };
  Kind kind;
  std::int32_t value;  // 0 unless kind is kNumber
};

// Skips white space and reads a whole number: an optional sign, then digits
// whose base follows from the first ones (0x or 0X: hexadecimal; a leading
// 0: octal; else decimal). Takes at most MAX_NUMBER_LENGTH characters and
// stops at the first character that does not belong, which stays in the
// input. "0x" without a hexadecimal digit after it reads as 0, the prefix
// taken. A sign without a digit after it is taken even for kNoNumber.
WholeNumber readWholeNumber(ConsoleInput& in);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_WHOLE_NUMBER_H_
