/*
 * Both calls try the read or write first and poll only after EAGAIN, so a ready descriptor costs
 * no extra system call; on a signal, readSome() hands EINTR to its caller, while writeAll()
 * carries on.
 */
#include "posix/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "posix/discard.h"
#include "posix/retry.h"

namespace webpages {

namespace {

// Waits until `fd` is ready for `events`. A descriptor left non-blocking by
// whoever started the program is no reason to lose the session.
void waitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  // The result is not needed: writeAll() writes again either way, and that write reports an error
  // on the descriptor.
  discard(retryOnInterrupt([&] { return poll(&ready, 1, -1); }));
}

}  // namespace

ssize_t readSome(int fd, void* bytes, std::size_t size, const ReadWait& wait) {
  for (;;) {
    const ssize_t got = read(fd, bytes, size);
    if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return got;
    pollfd ready{fd, POLLIN, 0};
    // 1500 ms becomes 1 s and 500000000 ns; a negative limit gives no valid timespec, so ppoll()
    // gets a null pointer instead.
    timespec timeout{wait.timeout_ms / 1000, (wait.timeout_ms % 1000) * 1000000L};
    const int polled = ppoll(&ready, 1, wait.timeout_ms < 0 ? nullptr : &timeout, wait.mask);
    if (polled < 0) return -1;
    if (polled == 0) {
      errno = EAGAIN;
      return -1;
    }
  }
}

WriteResult writeAll(int fd, const char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t put = write(fd, bytes + written, size - written);
    if (put > 0) {
      written += static_cast<std::size_t>(put);
    } else if (put == 0) {
      return WriteResult{written, EIO};
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitUntilReady(fd, POLLOUT);
    } else if (errno != EINTR) {
      return WriteResult{written, errno};
    }
  }
  return WriteResult{written, 0};
}

}  // namespace webpages
