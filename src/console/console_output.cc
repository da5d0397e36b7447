/*
 * Empties the buffer into the sink through put(), from writeLarge() and flush() alike; once fail()
 * has set error_, put() drops text without calling the sink.
 */
#include "console/console_output.h"

#include <cerrno>
#include <charconv>

namespace webpages {

void ConsoleOutput::writeLarge(std::string_view text) {
  put(std::string_view(buffer_.get(), used_));
  used_ = 0;
  // Text of exactly BUFFER_SIZE bytes fits the emptied buffer, so write() cannot come back here.
  if (text.size() > BUFFER_SIZE) {
    put(text);
  } else {
    write(text);
  }
}

void ConsoleOutput::writeNumber(std::int32_t value) {
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, value);
  write(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
}

void ConsoleOutput::flush() {
  put(std::string_view(buffer_.get(), used_));
  used_ = 0;
  // A sync failing later would overwrite the first error.
  if (failed()) return;
  if (out_->pubsync() != 0) fail();
}

void ConsoleOutput::put(std::string_view text) {
  if (failed() || text.empty()) return;
  if (out_->sputn(text.data(), static_cast<std::streamsize>(text.size())) !=
      static_cast<std::streamsize>(text.size())) {
    fail();
  }
}

void ConsoleOutput::fail() { error_ = out_->error() != 0 ? out_->error() : EIO; }

}  // namespace webpages
