#include "store/siphash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "posix/retry.h"
#include "posix/unique_fd.h"

namespace webpages {

namespace {

long kernelRandom(void* bytes, std::size_t size) { return getrandom(bytes, size, 0); }

}  // namespace

SipKey randomSipKey() { return sipKeyFrom(&kernelRandom, "/dev/urandom"); }

SipKey sipKeyFrom(RandomSource random, const char* fallback) {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const long n = retryOnInterrupt([&] { return random(bytes + got, sizeof bytes - got); });
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof bytes) {
    got = 0;
    const UniqueFd device(open(fallback, O_RDONLY | O_CLOEXEC));
    while (device && got < sizeof bytes) {
      const ssize_t n =
          retryOnInterrupt([&] { return read(device.get(), bytes + got, sizeof bytes - got); });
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
