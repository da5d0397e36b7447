#include "posix/large_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace webpages {
namespace {

// Sizes on either side of the one from which arrays are mappings of their
// own: every element starts as zero bytes and keeps what is written.
TEST(LargeArrayTest, ZeroedArraysStartZeroAndKeepWhatIsWritten) {
  struct Pair {
    std::uint32_t a;
    std::uint32_t b;
  };
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, LARGE_ARRAY_SIZE / sizeof(Pair) - 1,
        LARGE_ARRAY_SIZE / sizeof(Pair), LARGE_PAGE_SIZE / sizeof(Pair) + 3}) {
    // Memory freed just before, dirty, must not come back unzeroed.
    std::vector<char> dirt(size * sizeof(Pair) + 1, '\x5a');
    dirt.clear();
    dirt.shrink_to_fit();
    ZeroedArray<Pair> array(size);
    ASSERT_EQ(array.size(), size);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_TRUE(array[i].a == 0 && array[i].b == 0) << "size " << size << ", element " << i;
    }
    for (std::size_t i = 0; i < size; ++i) array[i] = Pair{static_cast<std::uint32_t>(i), 7};
    for (std::size_t i = 0; i < size; i += 97) {
      ASSERT_EQ(array[i].a, i) << "size " << size << ", element " << i;
    }
  }
}

// A vector over the allocator keeps its elements as it grows past the size
// from which its memory is mapped, and a mapped array starts on a large
// page.
TEST(LargeArrayTest, VectorsGrowAcrossTheMappedSize) {
  std::vector<std::uint64_t, LargeArrayAllocator<std::uint64_t>> numbers;
  const std::size_t count = 3 * LARGE_PAGE_SIZE / sizeof(std::uint64_t);
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(i * 31);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(numbers.data()) % LARGE_PAGE_SIZE, 0u);
  for (std::size_t i = 0; i < count; i += 1001) ASSERT_EQ(numbers[i], i * 31) << "element " << i;
  numbers.resize(10);
  numbers.shrink_to_fit();
  EXPECT_EQ(numbers.back(), 9u * 31);
}

// A large page starts at a multiple of its size, and every byte of it
// keeps what is written there.
TEST(LargeArrayTest, LargePageIsAlignedAndWholeHeld) {
  const LargeBytes page = largePage();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page.get()) % LARGE_PAGE_SIZE, 0u);
  for (std::size_t i = 0; i < LARGE_PAGE_SIZE; i += 4093) page[i] = static_cast<char>(i % 251);
  for (std::size_t i = 0; i < LARGE_PAGE_SIZE; i += 4093) {
    ASSERT_EQ(page[i], static_cast<char>(i % 251)) << "byte " << i;
  }
}

}  // namespace
}  // namespace webpages
