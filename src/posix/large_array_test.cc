#include "posix/large_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Two arrays cut from one mapping start zero, keep what is written to
// each apart from the other, and are freed one by one; zeroArray() makes a
// written array, small or mapped, zero again.
TEST(LargeArrayTest, ArraysMadeTogetherAreApartAndZeroAgain) {
  const std::size_t first = LARGE_ARRAY_SIZE + 5;
  const std::size_t second = LARGE_PAGE_SIZE;
  const auto [a, b] = allocateArrays(first, second);
  ASSERT_GE(static_cast<std::size_t>(b - a), first);
  for (std::size_t i = 0; i < first; i += 511) ASSERT_EQ(a[i], 0) << i;
  for (std::size_t i = 0; i < second; i += 511) ASSERT_EQ(b[i], 0) << i;
  std::memset(a, 'a', first);
  std::memset(b, 'b', second);
  EXPECT_EQ(a[first - 1], 'a');
  EXPECT_EQ(b[0], 'b');
  zeroArray(b, second);
  for (std::size_t i = 0; i < second; i += 511) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ(a[first - 1], 'a');
  freeArray(b, second);
  EXPECT_EQ(a[0], 'a');
  freeArray(a, first);

  char* small = allocateArray(100);
  std::memset(small, 'c', 100);
  zeroArray(small, 100);
  EXPECT_EQ(small[99], 0);
  freeArray(small, 100);
}

// A vector given a room takes it when it asks for exactly its size, and
// room never taken goes with the ArrayRoom.
TEST(LargeArrayTest, VectorTakesTheRoomOfItsSize) {
  constexpr std::size_t COUNT = LARGE_ARRAY_SIZE / sizeof(std::uint64_t) + 1;
  ArrayRoom room(allocateArray(COUNT * sizeof(std::uint64_t)), COUNT * sizeof(std::uint64_t));
  char* const made = room.bytes;
  std::vector<std::uint64_t, LargeArrayAllocator<std::uint64_t>> other{
      LargeArrayAllocator<std::uint64_t>(&room)};
  other.reserve(COUNT - 1);
  EXPECT_NE(reinterpret_cast<char*>(other.data()), made);
  EXPECT_EQ(room.bytes, made);
  std::vector<std::uint64_t, LargeArrayAllocator<std::uint64_t>> numbers{
      LargeArrayAllocator<std::uint64_t>(&room)};
  numbers.resize(COUNT, 3);
  EXPECT_EQ(reinterpret_cast<char*>(numbers.data()), made);
  EXPECT_EQ(room.bytes, nullptr);
  EXPECT_EQ(numbers.back(), 3u);
}

}  // namespace
}  // namespace webpages
