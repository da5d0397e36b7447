#include "store/siphash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace webpages {

namespace {

// Fills `size` bytes at `bytes` from /dev/urandom. Returns false if it could
// not.
bool readUrandom(unsigned char* bytes, std::size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return got == size;
}

}  // namespace

SipKey randomSipKey() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  // Any key is correct; this one is only not secret.
  if (got < sizeof bytes && !readUrandom(bytes, sizeof bytes)) return SipKey{0, 0};
  return SipKey{siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes), 8),
                siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes) + 8, 8)};
}

}  // namespace webpages
