/*
 * Fills a buffer with a known pattern, prefaults ranges of it and checks every byte, then checks
 * that reserving ahead of a fill changes a vector's capacity but not its size.
 */
#include "posix/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace webpages {
namespace {

// Prefaulting only maps pages: whatever memory it covers, whole pages or
// bits of them, keeps its bytes.
TEST(PrefaultTest, KeepsTheBytesItCovers) {
  std::vector<unsigned char> bytes(5 * 4096 + 123);
  // Only one byte in 256 of this pattern is zero, so a page replaced by fresh zeros would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  // 4096 bytes from offset 1 hold a whole page only if they happen to start on a boundary; sizes 0
  // and 1 hold none.
  const struct {
    std::size_t offset;
    std::size_t size;
  } cases[] = {{0, bytes.size()}, {1, 4096}, {100, 3 * 4096 + 5}, {0, 0}, {17, 1}};
  for (const auto& c : cases) {
    prefault(bytes.data() + c.offset, c.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + 1))
          << "offset " << c.offset << ", size " << c.size << ", byte " << i;
    }
  }
}

TEST(PrefaultTest, ReserveToFillMakesRoomAndLeavesTheVectorEmpty) {
  std::vector<int> numbers;
  reserveToFill(numbers, 100000);
  EXPECT_TRUE(numbers.empty());
  EXPECT_GE(numbers.capacity(), 100000u);
  numbers.assign(100000, 3);
  EXPECT_EQ(numbers[99999], 3);
}

}  // namespace
}  // namespace webpages
