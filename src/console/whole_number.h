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
    NUMBER,        // `value` holds the number read
    OUT_OF_RANGE,  // digits were read, but the value does not fit 32 bits
    NO_NUMBER,     // no digit where the number must start (after any sign)
    END,           // the input ended before a sign or a digit
  };
  Kind kind;
  std::int32_t value;  // 0 unless kind is NUMBER
};

// Skips white space and reads a whole number: an optional sign, then digits
// whose base follows from the first ones (0x or 0X: hexadecimal; a leading
// 0: octal; else decimal). Takes at most MAX_NUMBER_LENGTH characters and
// stops at the first character that does not belong, which stays in the
// input. "0x" without a hexadecimal digit after it reads as 0, the prefix
// taken. A sign without a digit after it is taken even for NO_NUMBER.
WholeNumber readWholeNumber(ConsoleInput& in);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_WHOLE_NUMBER_H_
