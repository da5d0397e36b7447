#include "store/fenwick_tree.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace webpages {
namespace {

// Checks every prefix sum of `tree` against the plain cells `cells`.
void expectSums(const FenwickTree& tree, const std::vector<int>& cells) {
  for (std::size_t i = 0; i <= cells.size(); ++i) {
    EXPECT_EQ(tree.sumBefore(i), std::accumulate(cells.begin(), cells.begin() + i, 0))
        << "before " << i;
  }
}

TEST(FenwickTreeTest, SumsMatchPlainCellsUnderRandomAdds) {
  for (const std::size_t size : {1u, 2u, 7u, 64u, 100u}) {
    FenwickTree tree;
    tree.resize(size);
    std::vector<int> cells(size, 0);
    std::mt19937 random(static_cast<unsigned>(size));
    for (int step = 0; step < 300; ++step) {
      const std::size_t i = random() % size;
      const int delta = static_cast<int>(random() % 5) - 2;
      tree.add(i, delta);
      cells[i] += delta;
    }
    SCOPED_TRACE(size);
    expectSums(tree, cells);
  }
}

TEST(FenwickTreeTest, FillOnesSetsAPrefix) {
  for (const std::size_t size : {1u, 5u, 16u, 33u}) {
    for (std::size_t ones = 0; ones <= size; ++ones) {
      FenwickTree tree;
      tree.resize(size);
      tree.add(size - 1, 7);  // overwritten by fillOnes
      tree.fillOnes(ones);
      std::vector<int> cells(size, 0);
      std::fill(cells.begin(), cells.begin() + ones, 1);
      SCOPED_TRACE(::testing::Message() << "size " << size << " ones " << ones);
      expectSums(tree, cells);
    }
  }
}

}  // namespace
}  // namespace webpages
