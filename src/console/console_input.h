// Console input: the bytes of an input source through a block buffer, read
// by the menu's rules, with the output flushed before every wait.
#ifndef WEBPAGES_CONSOLE_CONSOLE_INPUT_H_
#define WEBPAGES_CONSOLE_CONSOLE_INPUT_H_

#include <cassert>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console_output.h"
#include "console/input_source.h"
#include "posix/raw_bytes.h"

namespace webpages {

// True for the white-space bytes: blank, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool isWhiteSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True for the menu commands that take a URL word: i, d, m and w.
constexpr bool takesUrl(int command) {
  return command == 'i' || command == 'd' || command == 'm' || command == 'w';
}

// Reads bytes from an input source into a block buffer of its own. Before
// each read of the source, which may wait, it flushes `out`, so every prompt
// is on screen before the program waits, while buffered input costs no
// flush. Once `out` has failed, nothing more is read. The end of input is
// final: once met, every later read reports it, even on a terminal where
// more could be typed. A failed read of the source ends the input the same
// way, and error() tells why. Neither `in` nor `out` is owned; both must
// outlive this object. A read that the person cut short (Ctrl-C) reports
// END as well, but does not end the input: interrupted() tells.
class ConsoleInput {
 public:
  // What the reads return at the end of input.
  static constexpr int END = -1;
  static constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

  // Throws std::bad_alloc if there is no memory for the buffer.
  ConsoleInput(InputSource& in, ConsoleOutput& out)
      : in_(&in), out_(&out), buffer_(rawBytes(BUFFER_SIZE)) {}
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // Returns the next byte (0 to 255) without taking it, or END.
  int peek() {
    if (next_ == size_ && !fill()) return END;
    return static_cast<unsigned char>(buffer_[next_]);
  }

  // Takes and returns the next byte (0 to 255), or returns END.
  int get() {
    const int c = peek();
    if (c != END) ++next_;
    return c;
  }

  // Tells the source what the reads that follow are for.
  void await(Awaiting what) { in_->await(what); }

  // Skips white space, then takes and returns the next byte, or END.
  int readCommand();

  // Skips white space and returns the next byte without taking it, or END.
  int skipWhiteSpace();

  // Skips white space, then takes one word: the bytes up to the next white
  // space, which stays in the input, or up to the end of input. Stores the
  // first `capacity` bytes of the word in `buffer`; the rest of a longer
  // word is taken and dropped. Returns the whole word's length, or
  // std::nullopt when the input ended before the word began.
  std::optional<std::size_t> readWord(char* buffer, std::size_t capacity);

  // A command byte and the word after it, as they lie in the buffer.
  struct BufferedCommand {
    int command;            // as readCommand() returns it
    std::string_view word;  // the whole word; valid until the buffer is next filled
    std::size_t length;     // the bytes up to the word's end, for skip()
    // True only when no byte of the word lies below 0x21 (a low byte), so
    // that it holds no NUL; may be false for a word that holds none.
    bool no_low_bytes;
  };

  // Returns the command and word that readCommand() and then readWord()
  // would take, without taking them, when the command is one of `commands`,
  // the word has at most `longest_word` bytes, and both lie whole in the
  // buffer with white space after the word, so that reading them would not
  // wait. Returns std::nullopt otherwise. Looks at the white space before the
  // command and the word and at most `longest_word` + 1 bytes of the word,
  // so that a caller that then reads the command the usual way does work in
  // proportion to the bytes it takes, whatever they are.
  std::optional<BufferedCommand> peekBufferedCommand(std::string_view commands,
                                                     std::size_t longest_word) const;

  // Takes `count` buffered bytes. REQUIRES: count <= the bytes buffered
  void skip(std::size_t count) {
    assert(count <= size_ - next_);
    next_ += count;
  }

  // Takes bytes up to and including the next line feed. Returns false if the
  // input ended first.
  bool skipLine();

  // How the read of the source that last made a read here report END was
  // cut short; NONE when it ended the input.
  Interrupt interrupted() const { return interrupt_; }

  // Drops the bytes read but not taken: the rest of a line whose work
  // the person cut short.
  void dropBuffered() { next_ = size_; }

  // The errno value of the read that ended the input, or 0 when the input
  // has not ended or ended normally.
  int error() const { return in_->error(); }

 private:
  // Flushes the output and refills the empty buffer with one read of the
  // source, which waits for at least one byte. Returns false at the end of
  // input, after a failed read, or when the output has failed.
  bool fill();

  InputSource* in_;
  ConsoleOutput* out_;
  bool ended_ = false;
  Interrupt interrupt_ = Interrupt::NONE;
  std::size_t next_ = 0;  // the next unread byte of buffer_
  std::size_t size_ = 0;  // the bytes of buffer_ in use
  RawBytes buffer_;       // bytes from size_ on are unspecified
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_CONSOLE_INPUT_H_
