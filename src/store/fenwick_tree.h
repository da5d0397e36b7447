// A Fenwick tree (binary indexed tree) of counts over a fixed number of
// cells: add to one cell and sum the cells before an index, each in
// O(log size).
#ifndef WEBPAGES_STORE_FENWICK_TREE_H_
#define WEBPAGES_STORE_FENWICK_TREE_H_

#include <cstddef>
#include <cstdint>

#include "posix/large_array.h"

namespace webpages {

class FenwickTree {
 public:
  // Cells come from resize(), which may run out of memory, so that the
  // list can make a tree without having to handle a failure.
  FenwickTree() = default;

  // Makes `size` cells, all 0. Throws std::bad_alloc when memory runs out,
  // leaving the tree as it was.
  void resize(std::size_t size) { tree_ = ZeroedArray<std::int32_t>(size); }

  std::size_t size() const { return tree_.size(); }

  // Sets each cell i to `value(i)`, in O(size).
  template <typename Value>
  void build(Value&& value) {
    for (std::size_t i = 0; i < tree_.size(); ++i) tree_[i] = value(i);
    // Each node then passes its sum on to the one node above it.
    for (std::size_t i = 1; i <= tree_.size(); ++i) {
      const std::size_t parent = i + (i & (~i + 1));
      if (parent <= tree_.size()) tree_[parent - 1] += tree_[i - 1];
    }
  }

  // Adds `delta` to cell `index`.
  // REQUIRES: index < size()
  void add(std::size_t index, std::int32_t delta);

  // Returns the sum of cells 0 to `index` - 1.
  // REQUIRES: index <= size()
  std::int32_t sumBefore(std::size_t index) const;

 private:
  // tree_[i - 1] holds the sum of cells (i - lowbit(i), i], one-based.
  ZeroedArray<std::int32_t> tree_;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_FENWICK_TREE_H_
