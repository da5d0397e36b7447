/*
 * Keeps a plain vector of cells beside the tree, gives both the same values, and compares their
 * prefix sums after random adds, after a build, and after an add to the built tree.
 */
#include "store/fenwick_tree.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace webpages {
namespace {

// Checks every prefix sum of `tree` against the plain cells `cells`.
void expectSums(const FenwickTree& tree, const std::vector<int>& cells) {
  // The bound is inclusive, as sumBefore() also takes the size itself and then gives the total of
  // the cells.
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
    // Seeding with the size makes a failing run repeat exactly.
    std::mt19937 random(static_cast<unsigned>(size));
    for (int step = 0; step < 300; ++step) {
      const std::size_t i = random() % size;
      // Deltas run from -2 to 2, so sums may fall below zero too.
      const int delta = static_cast<int>(random() % 5) - 2;
      tree.add(i, delta);
      cells[i] += delta;
    }
    SCOPED_TRACE(size);
    expectSums(tree, cells);
  }
}

TEST(FenwickTreeTest, BuildSetsEveryCell) {
  for (const std::size_t size : {1u, 5u, 16u, 33u, 1000u}) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<int> cells(size);
    for (int& cell : cells) cell = static_cast<int>(random() % 3);
    FenwickTree tree;
    tree.resize(size);
    tree.add(size - 1, 7);  // overwritten by build
    tree.build([&cells](std::size_t i) { return cells[i]; });
    SCOPED_TRACE(size);
    expectSums(tree, cells);
    // Cell 0 is covered by each node whose number is a power of two, so with 16 cells this add
    // goes through the built nodes 1, 2, 4, 8 and 16.
    tree.add(0, 1);
    cells[0] += 1;
    expectSums(tree, cells);
  }
}

}  // namespace
}  // namespace webpages
