#include "terminal/fd_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "posix/descriptor_io.h"
#include "posix/discard.h"
#include "posix/retry.h"

namespace webpages {

namespace {

// Waits until `fd` is ready for `events`. A descriptor left non-blocking by
// whoever started the program is no reason to lose the session.
void waitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  discard(retryOnInterrupt([&] { return poll(&ready, 1, -1); }));
}

}  // namespace

std::streamsize FdInput::xsgetn(char* bytes, std::streamsize size) {
  if (error() != 0) return 0;
  for (;;) {
    const ssize_t got = read(fd_, bytes, static_cast<std::size_t>(size));
    if (got >= 0) return got;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitUntilReady(fd_, POLLIN);
    } else if (errno != EINTR) {
      setError(errno);
      return 0;
    }
  }
}

std::streamsize FdOutput::xsputn(const char* bytes, std::streamsize size) {
  const WriteResult result = writeAll(fd_, bytes, static_cast<std::size_t>(size));
  if (result.error != 0) setError(result.error);
  return static_cast<std::streamsize>(result.written);
}

}  // namespace webpages
