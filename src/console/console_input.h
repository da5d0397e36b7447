// Console input read byte by byte, flushing the output before it waits.
#ifndef WEBPAGES_CONSOLE_CONSOLE_INPUT_H_
#define WEBPAGES_CONSOLE_CONSOLE_INPUT_H_

#include <cstddef>
#include <optional>
#include <streambuf>

#include "console/console_output.h"

namespace webpages {

// True for the white-space bytes: blank, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads bytes from a stream buffer. Before a read that would have to wait
// for the device (nothing is buffered) it flushes `out`, so every prompt is
// on screen before the program waits, while buffered input costs no flush.
// End of input is final: once met, every later read reports it, even on a
// terminal where more could be typed. Neither buffer is owned; both must
// outlive this object.
class ConsoleInput {
 public:
  // What the reads return at the end of input.
  static constexpr int kEnd = -1;

  ConsoleInput(std::streambuf& in, ConsoleOutput& out) : in_(&in), out_(&out) {}

  // Returns the next byte (0 to 255) without taking it, or kEnd.
  int peek();

  // Takes and returns the next byte (0 to 255), or returns kEnd.
  int get();

  // Skips white space, then takes and returns the next byte, or kEnd.
  int readCommand();

  // Skips white space and returns the next byte without taking it, or kEnd.
  int skipWhiteSpace();

  // Skips white space, then takes one word: the bytes up to the next white
  // space, which stays in the input, or up to the end of input. Stores the
  // first `capacity` bytes of the word in `buffer`; the rest of a longer
  // word is taken and dropped. Returns the whole word's length, or
  // std::nullopt when the input ended before the word began.
  std::optional<std::size_t> readWord(char* buffer, std::size_t capacity);

  // Takes bytes up to and including the next line feed. Returns false if the
  // input ended first.
  bool skipLine();

 private:
  std::streambuf* in_;
  ConsoleOutput* out_;
  bool ended_ = false;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_CONSOLE_INPUT_H_
