#include "store/fenwick_tree.h"

#include <cassert>
#include <new>

namespace webpages {

namespace {

std::size_t lowBit(std::size_t i) { return i & (~i + 1); }

}  // namespace

void FenwickTree::resize(std::size_t size) {
  auto* cells = static_cast<std::int32_t*>(std::calloc(size, sizeof(std::int32_t)));
  if (cells == nullptr && size > 0) throw std::bad_alloc();
  tree_.reset(cells);
  size_ = size;
}

void FenwickTree::add(std::size_t index, std::int32_t delta) {
  assert(index < size_);
  for (std::size_t i = index + 1; i <= size_; i += lowBit(i)) tree_[i - 1] += delta;
}

std::int32_t FenwickTree::sumBefore(std::size_t index) const {
  assert(index <= size_);
  std::int32_t sum = 0;
  for (std::size_t i = index; i > 0; i -= lowBit(i)) sum += tree_[i - 1];
  return sum;
}

}  // namespace webpages
