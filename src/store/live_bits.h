// A set of cells, each live or not, that counts the live cells before any
// cell: the positions of the page list's slots once some are dead.
#ifndef WEBPAGES_STORE_LIVE_BITS_H_
#define WEBPAGES_STORE_LIVE_BITS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "posix/large_array.h"
#include "store/fenwick_tree.h"

namespace webpages {

// A bit for each cell, and a Fenwick tree of the live cells in each word of
// 64 bits: a count takes O(log(size / 64)) steps, and one bit a cell, so
// that the counts of 200,000 slots take 37 KiB and stay in the caches, where
// a count for each cell took 800 KB.
class LiveBits {
 public:
  // Cells come from resize(), which may run out of memory, so that the
  // list can make the counts without having to handle a failure.
  LiveBits() = default;

  // Makes `size` cells, none live. Throws std::bad_alloc when memory runs
  // out, leaving the cells as they were.
  void resize(std::size_t size) {
    ZeroedArray<std::uint64_t> words((size + WORD_BITS - 1) / WORD_BITS);
    FenwickTree counts;
    counts.resize(words.size());
    words_ = std::move(words);
    counts_ = std::move(counts);
    size_ = size;
  }

  std::size_t size() const { return size_; }

  // Makes each cell i live when `live(i)` is true, in O(size).
  template <typename Live>
  void build(Live&& live) {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      std::uint64_t word = 0;
      for (std::size_t bit = 0; bit < WORD_BITS && w * WORD_BITS + bit < size_; ++bit) {
        if (live(w * WORD_BITS + bit)) word |= std::uint64_t{1} << bit;
      }
      words_[w] = word;
    }
    counts_.build([this](std::size_t w) { return __builtin_popcountll(words_[w]); });
  }

  // Makes cell `index` live, or not.
  // REQUIRES: index < size(), and the cell is not so already
  void set(std::size_t index, bool live) {
    assert(index < size_);
    const std::uint64_t bit = std::uint64_t{1} << (index % WORD_BITS);
    std::uint64_t& word = words_[index / WORD_BITS];
    assert(((word & bit) != 0) != live);
    word ^= bit;
    counts_.add(index / WORD_BITS, live ? 1 : -1);
  }

  // The number of live cells before cell `index`.
  // REQUIRES: index <= size()
  std::int32_t liveBefore(std::size_t index) const {
    assert(index <= size_);
    const std::size_t w = index / WORD_BITS;
    const std::size_t bits = index % WORD_BITS;
    std::int32_t count = counts_.sumBefore(w);
    if (bits != 0) count += __builtin_popcountll(words_[w] & ((std::uint64_t{1} << bits) - 1));
    return count;
  }

 private:
  static constexpr std::size_t WORD_BITS = 64;

  ZeroedArray<std::uint64_t> words_;
  FenwickTree counts_;  // live cells of each word
  std::size_t size_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_LIVE_BITS_H_
