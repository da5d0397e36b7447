#include "posix/random_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace webpages {
namespace {

long noGetrandom(void* /*bytes*/, std::size_t /*size*/) {
  errno = ENOSYS;
  return -1;
}

// Three bytes at a time, as a source may give fewer than asked for.
long threeAtATime(void* bytes, std::size_t size) {
  const std::size_t given = std::min<std::size_t>(size, 3);
  std::memset(bytes, 0x11, given);
  return static_cast<long>(given);
}

// Three bytes when asked for all 16, then a failure when asked for the rest.
long threeThenFails(void* bytes, std::size_t size) {
  if (size < 16) {
    errno = EIO;
    return -1;
  }
  std::memset(bytes, 0x11, 3);
  return 3;
}

// A source that gives fewer bytes than asked is asked again; where it
// fails, every byte comes from the device instead (/dev/zero here); where
// both fail, the answer says so.
TEST(RandomBytesTest, BytesComeFromWhatSourceAnswers) {
  const struct {
    const char* name;
    RandomSource random;
    const char* fallback;
    bool filled;
    unsigned char byte;  // what every byte holds when filled
  } cases[] = {
      {"the source, three bytes at a time", &threeAtATime, "/nonexistent", true, 0x11},
      {"the device, when the source fails", &noGetrandom, "/dev/zero", true, 0x00},
      {"the device, when the source stops short", &threeThenFails, "/dev/zero", true, 0x00},
      {"neither", &noGetrandom, "/nonexistent", false, 0},
  };
  for (const auto& c : cases) {
    unsigned char bytes[16];
    std::memset(bytes, 0xAA, sizeof bytes);
    ASSERT_EQ(fillRandomFrom(c.random, c.fallback, bytes, sizeof bytes), c.filled) << c.name;
    if (!c.filled) continue;
    for (const unsigned char b : bytes) EXPECT_EQ(b, c.byte) << c.name;
  }
}

}  // namespace
}  // namespace webpages
