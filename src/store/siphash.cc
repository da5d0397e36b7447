#include "store/siphash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "posix/retry.h"
#include "posix/unique_fd.h"

namespace webpages {

SipKey randomSipKey() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n =
        retryOnInterrupt([&] { return getrandom(bytes + got, sizeof bytes - got, 0); });
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Kernels without getrandom(2) still have /dev/urandom.
  if (got < sizeof bytes) {
    got = 0;
    const UniqueFd urandom(open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    while (urandom && got < sizeof bytes) {
      const ssize_t n =
          retryOnInterrupt([&] { return read(urandom.get(), bytes + got, sizeof bytes - got); });
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  // Any key is correct; this one is only not secret.
  if (got < sizeof bytes) return SipKey{0, 0};
  return SipKey{siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes), 8),
                siphash_internal::littleEndian(reinterpret_cast<const char*>(bytes) + 8, 8)};
}

}  // namespace webpages
