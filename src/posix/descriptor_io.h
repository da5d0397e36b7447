// Reads and writes of file descriptors that whoever started the program
// may have left non-blocking.
#ifndef WEBPAGES_POSIX_DESCRIPTOR_IO_H_
#define WEBPAGES_POSIX_DESCRIPTOR_IO_H_

#include <sys/types.h>

#include <csignal>
#include <cstddef>

namespace webpages {

// How readSome() waits where a non-blocking descriptor has nothing yet.
struct ReadWait {
  int timeout_ms = -1;             // the longest wait, or -1 for no limit
  const sigset_t* mask = nullptr;  // the signal mask while it waits, if not the present one
};

// Reads up to `size` bytes of `fd` into `bytes` with read(2), except that
// where a non-blocking `fd` has nothing yet (EAGAIN), it waits as `wait`
// says until there is input, and reads again. Returns what the last read
// returned: the bytes read, 0 at the end of input, or -1 with errno set.
// EINTR means that a signal cut the read or the wait short: each caller
// has its own rule for that, to read again or to go back to the person.
// EAGAIN means that the wait timed out.
ssize_t readSome(int fd, void* bytes, std::size_t size, const ReadWait& wait = ReadWait{});

struct WriteResult {
  std::size_t written;  // the bytes written, all of them unless `error`
  int error;            // the errno value of the write that failed, or 0
};

// Writes the `size` bytes at `bytes` to `fd`, carrying on after short
// writes and interrupted ones, and waiting where a non-blocking `fd` is
// full, until everything is written or a write fails. A write that takes
// nothing fails with EIO: a device that takes nothing would never finish.
WriteResult writeAll(int fd, const char* bytes, std::size_t size);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_DESCRIPTOR_IO_H_
