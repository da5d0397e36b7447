/*
 * Turns stream reads and writes into descriptor calls, keeping a failure's errno as the stream's
 * error.
 */
#include "terminal/fd_streams.h"

#include <cerrno>

#include "posix/descriptor_io.h"
#include "posix/retry.h"

namespace webpages {

std::streamsize FdInput::xsgetn(char* bytes, std::streamsize size) {
  if (error() != 0) return 0;
  const ssize_t got =
      retryOnInterrupt([&] { return readSome(fd_, bytes, static_cast<std::size_t>(size)); });
  // End of input returns 0 too; only error() tells it from a failure.
  if (got >= 0) return got;
  setError(errno);
  return 0;
}

std::streamsize FdOutput::xsputn(const char* bytes, std::streamsize size) {
  const WriteResult result = writeAll(fd_, bytes, static_cast<std::size_t>(size));
  // Bytes written before a failure still count in the result.
  if (result.error != 0) setError(result.error);
  return static_cast<std::streamsize>(result.written);
}

}  // namespace webpages
