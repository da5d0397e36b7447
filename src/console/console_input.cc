#include "console/console_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace webpages {

namespace {

// Returns a place p in [at, size] such that no byte of [at, p) lies below
// 0x21, where white space lies, passing 16 or 8 bytes at a time. p is the
// first byte below 0x21 where SSE2 or a little-endian machine tells it, else
// the start of the eight bytes that hold it; when the last, shorter block
// holds it or none does, p is the start of that block, which the caller
// looks at byte by byte.
std::size_t skipBytesAbove0x20(const char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  const __m128i highest_low = _mm_set1_epi8(0x20);
  for (; at + 16 <= size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const int low = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, highest_low), block));
    if (low != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(low)));
  }
#else
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  for (std::uint64_t word = 0; at + 8 <= size; at += 8) {
    std::memcpy(&word, bytes + at, 8);
    const std::uint64_t low = (word - ONES * 0x21) & ~word & (ONES * 0x80);
    if (low == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The lowest flag marks the first byte below 0x21 exactly (a borrow
    // only runs towards later bytes).
    at += static_cast<std::size_t>(__builtin_ctzll(low)) / 8;
#endif
    return at;
  }
#endif
  return at;
}

// Returns the first of bytes[at, size) that is white space, or size,
// looking at each byte.
std::size_t wordEndByBytes(const char* bytes, std::size_t at, std::size_t size) {
  while (at < size && !isWhiteSpace(static_cast<unsigned char>(bytes[at]))) ++at;
  return at;
}

// Returns the first of bytes[at, size) that is white space, or size.
std::size_t wordEnd(const char* bytes, std::size_t at, std::size_t size) {
  return wordEndByBytes(bytes, skipBytesAbove0x20(bytes, at, size), size);
}

// Returns the first of bytes[at, size) that is not white space, or size.
std::size_t spaceEnd(const char* bytes, std::size_t at, std::size_t size) {
  while (at < size && isWhiteSpace(static_cast<unsigned char>(bytes[at]))) ++at;
  return at;
}

}  // namespace

bool ConsoleInput::fill() {
  if (ended_) return false;
  out_->flush();
  const std::streamsize got =
      out_->failed() ? 0 : in_->sgetn(buffer_.get(), static_cast<std::streamsize>(BUFFER_SIZE));
  if (got <= 0) {
    interrupt_ = out_->failed() ? Interrupt::NONE : in_->takeInterrupt();
    ended_ = interrupt_ == Interrupt::NONE;
    return false;
  }
  interrupt_ = Interrupt::NONE;
  next_ = 0;
  size_ = static_cast<std::size_t>(got);
  return true;
}

int ConsoleInput::skipWhiteSpace() {
  int c = peek();
  while (c != END && isWhiteSpace(c)) {
    next_ = spaceEnd(buffer_.get(), next_, size_);
    c = peek();
  }
  return c;
}

int ConsoleInput::readCommand() {
  const int c = skipWhiteSpace();
  if (c != END) ++next_;
  return c;
}

std::optional<std::size_t> ConsoleInput::readWord(char* buffer, std::size_t capacity) {
  if (skipWhiteSpace() == END) return std::nullopt;
  std::size_t length = 0;
  do {
    const std::size_t start = next_;
    next_ = wordEnd(buffer_.get(), start, size_);
    const std::size_t run = next_ - start;
    if (length < capacity) {
      std::memcpy(buffer + length, buffer_.get() + start, std::min(run, capacity - length));
    }
    length += run;
  } while (next_ == size_ && fill());
  return length;
}

std::optional<ConsoleInput::BufferedCommand> ConsoleInput::peekBufferedCommand(
    std::string_view commands, std::size_t longest_word) const {
  const char* const bytes = buffer_.get();
  const std::size_t command = spaceEnd(bytes, next_, size_);
  // A loop, not find(): the library's search costs more to set up than
  // looking at two or three letters does.
  if (command == size_ || std::none_of(commands.begin(), commands.end(),
                                       [c = bytes[command]](char kind) { return kind == c; })) {
    return std::nullopt;
  }
  const std::size_t word = spaceEnd(bytes, command + 1, size_);
  // A word that reaches `limit` is too long or may go on past the buffer.
  const std::size_t limit = word + std::min(size_ - word, longest_word + 1);
  const std::size_t above_end = skipBytesAbove0x20(bytes, word, limit);
  const std::size_t end = wordEndByBytes(bytes, above_end, limit);
  if (end == limit) return std::nullopt;
  return BufferedCommand{static_cast<unsigned char>(bytes[command]),
                         std::string_view(bytes + word, end - word), end - next_, above_end == end};
}

bool ConsoleInput::skipLine() {
  for (int c = get(); c != END; c = get()) {
    if (c == '\n') return true;
  }
  return false;
}

}  // namespace webpages
