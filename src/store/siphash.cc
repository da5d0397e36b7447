#include "store/siphash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace webpages {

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
  // Kernels without getrandom(2) still have /dev/urandom.
  if (got < sizeof bytes) {
    got = 0;
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && got < sizeof bytes) {
      const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    if (fd >= 0) close(fd);
  }
  // Any key is correct; this one is only not secret.
  if (got < sizeof bytes) return SipKey{0, 0};
  return SipKey{siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes), 8),
                siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes) + 8, 8)};
}

}  // namespace webpages
