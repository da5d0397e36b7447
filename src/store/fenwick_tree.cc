/*
 * Adds climb through the nodes that cover a cell, and sums step down through disjoint ranges, both
 * moving by the lowest set bit.
 */
#include "store/fenwick_tree.h"

#include <cassert>

namespace webpages {

namespace {

std::size_t lowBit(std::size_t i) { return i & (~i + 1); }

}  // namespace

void FenwickTree::add(std::size_t index, std::int32_t delta) {
  assert(index < tree_.size());
  for (std::size_t i = index + 1; i <= tree_.size(); i += lowBit(i)) tree_[i - 1] += delta;
}

std::int32_t FenwickTree::sumBefore(std::size_t index) const {
  assert(index <= tree_.size());
  std::int32_t sum = 0;
  // Index 7 takes node 7 (cell 6), node 6 (cells 4 and 5) and node 4 (cells 0 to 3).
  for (std::size_t i = index; i > 0; i -= lowBit(i)) sum += tree_[i - 1];
  return sum;
}

}  // namespace webpages
