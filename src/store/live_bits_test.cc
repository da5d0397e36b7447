#include "store/live_bits.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace webpages {
namespace {

// Checks every count of `bits` against the plain cells `live`.
void expectCounts(const LiveBits& bits, const std::vector<bool>& live) {
  std::int32_t before = 0;
  for (std::size_t i = 0; i <= live.size(); ++i) {
    ASSERT_EQ(bits.liveBefore(i), before) << "before " << i;
    if (i < live.size() && live[i]) ++before;
  }
}

// Sizes on either side of a word's 64 cells, built from a pattern and then
// changed cell by cell, agree with a plain vector of flags.
TEST(LiveBitsTest, CountsMatchPlainCellsAfterBuildAndChanges) {
  for (const std::size_t size : {1u, 63u, 64u, 65u, 1000u}) {
    SCOPED_TRACE(size);
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<bool> live(size);
    for (std::size_t i = 0; i < size; ++i) live[i] = random() % 3 != 0;
    LiveBits bits;
    bits.resize(size);
    expectCounts(bits, std::vector<bool>(size, false));
    bits.build([&live](std::size_t i) { return live[i]; });
    expectCounts(bits, live);
    for (int step = 0; step < 400; ++step) {
      const std::size_t i = random() % size;
      live[i] = !live[i];
      bits.set(i, live[i]);
    }
    expectCounts(bits, live);
  }
}

}  // namespace
}  // namespace webpages
