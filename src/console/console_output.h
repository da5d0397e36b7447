// Buffered console output that remembers its first write error.
#ifndef WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_
#define WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_

#include <cstdint>
#include <streambuf>
#include <string_view>

namespace webpages {

// Writes text to a stream buffer, which does the buffering. The buffer is
// not owned and must outlive this object. After the first failed write or
// flush every later call does nothing, and failed() tells why.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(std::streambuf& out) : out_(&out) {}

  void write(std::string_view text);

  // Writes `value` in decimal, with a '-' when negative.
  void writeNumber(std::int32_t value);

  // Hands everything written so far to the device.
  void flush();

  // Returns false if every write and flush so far succeeded.
  bool failed() const { return error_ != 0; }

  // The errno value of the first failure, or EIO when the device gave none;
  // 0 while nothing has failed.
  int error() const { return error_; }

 private:
  void fail();

  std::streambuf* out_;
  int error_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_CONSOLE_OUTPUT_H_
