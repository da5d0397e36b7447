// Reads and writes of file descriptors that whoever started the program
// may have left non-blocking.
#ifndef WEBPAGES_POSIX_DESCRIPTOR_IO_H_
#define WEBPAGES_POSIX_DESCRIPTOR_IO_H_

#include <cstddef>

namespace webpages {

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
