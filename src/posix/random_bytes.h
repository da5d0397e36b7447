// The kernel's random source.
#ifndef WEBPAGES_POSIX_RANDOM_BYTES_H_
#define WEBPAGES_POSIX_RANDOM_BYTES_H_

#include <cstddef>

namespace webpages {

// What a call of getrandom(2) gives: it fills up to `size` bytes at
// `bytes`, returns how many, or -1 and sets errno.
using RandomSource = long (*)(void* bytes, std::size_t size);

// Fills the `size` bytes at `bytes` from the kernel's random source:
// getrandom(2), else /dev/urandom. Returns whether all `size` bytes were
// filled; when it returns false, they hold nothing to rely on.
// REQUIRES: `bytes` is not null.
bool fillRandom(void* bytes, std::size_t size);

// fillRandom() from `random` and, when it fails before the end (ENOSYS on
// an old kernel, a seccomp filter), all `size` bytes anew from the device
// at `fallback`. fillRandom() is this with getrandom(2) and /dev/urandom.
// REQUIRES: `bytes` is not null.
bool fillRandomFrom(RandomSource random, const char* fallback, void* bytes, std::size_t size);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_RANDOM_BYTES_H_
