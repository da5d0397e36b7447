// Buffered console output that remembers its first write error.
#ifndef WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_
#define WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/output_sink.h"
#include "posix/raw_bytes.h"

namespace webpages {

// Collects text in a buffer of its own and hands it to an output sink in
// large blocks: when the buffer is full and on flush(). The sink is not
// owned and must outlive this object. After the first failed hand-over
// every later call does nothing, and error() tells why.
class ConsoleOutput {
 public:
  static constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

  // Throws std::bad_alloc if there is no memory for the buffer.
  explicit ConsoleOutput(OutputSink& out) : out_(&out), buffer_(rawBytes(BUFFER_SIZE)) {}
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  void write(std::string_view text) {
    if (text.size() <= BUFFER_SIZE - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      writeLarge(text);
    }
  }

  // Writes `value` in decimal, with a '-' when negative.
  void writeNumber(std::int32_t value);

  // Hands everything written so far to the stream buffer and syncs it with
  // its device.
  void flush();

  // Returns false if every write and flush so far succeeded.
  bool failed() const { return error_ != 0; }

  // The sink's error at the first failure, or EIO when it gave none; 0
  // while nothing has failed.
  int error() const { return error_; }

 private:
  // write() for text that does not fit the room left in the buffer.
  void writeLarge(std::string_view text);

  // Hands `text` to the sink, or records the failure.
  void put(std::string_view text);

  // Records the failure that the sink names, or EIO when it names none.
  void fail();

  OutputSink* out_;
  int error_ = 0;
  std::size_t used_ = 0;
  RawBytes buffer_;  // bytes from used_ on are unspecified
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_
