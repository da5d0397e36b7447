/*
 * Fills a buffer by asking a source until it is full, and starts over from a device file when the
 * source stops early; the public call plugs getrandom(2) and /dev/urandom into that loop.
 */
#include "posix/random_bytes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cassert>

#include "posix/retry.h"
#include "posix/unique_fd.h"

namespace webpages {

namespace {

long getrandomOnce(void* bytes, std::size_t size) { return getrandom(bytes, size, 0); }

}  // namespace

bool fillRandom(void* bytes, std::size_t size) {
  return fillRandomFrom(&getrandomOnce, "/dev/urandom", bytes, size);
}

bool fillRandomFrom(RandomSource random, const char* fallback, void* bytes, std::size_t size) {
  assert(bytes != nullptr);
  auto* const out = static_cast<unsigned char*>(bytes);
  std::size_t got = 0;
  while (got < size) {
    const long n = retryOnInterrupt([&] { return random(out + got, size - got); });
    // Zero ends the loop as -1 does, since a source that gives nothing could otherwise be asked
    // forever.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < size) {
    got = 0;
    const UniqueFd device(open(fallback, O_RDONLY | O_CLOEXEC));
    // A failed open leaves `device` empty and `got` at 0, so the result is false.
    while (device && got < size) {
      const ssize_t n = retryOnInterrupt([&] { return read(device.get(), out + got, size - got); });
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  return got == size;
}

}  // namespace webpages
