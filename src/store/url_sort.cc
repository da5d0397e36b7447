#include "store/url_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace webpages {

namespace {

// Groups this small are sorted by insertion, which costs less than a pass
// of counting.
constexpr std::size_t SMALL_GROUP = 24;

// The bucket of `item` at `depth`: 0 when its text has ended, else its
// byte there plus one, so that an ended text comes first.
std::size_t bucketOf(const SortItem& item, std::size_t depth) {
  return depth < item.length
             ? static_cast<std::size_t>(static_cast<unsigned char>(item.text[depth])) + 1
             : 0;
}

// Whether `a`'s text is before `b`'s, both equal in their first `depth`
// bytes.
bool before(const SortItem& a, const SortItem& b, std::size_t depth) {
  const std::size_t common = std::min(a.length, b.length);
  if (depth < common) {
    const int order = std::memcmp(a.text + depth, b.text + depth, common - depth);
    if (order != 0) return order < 0;
  }
  return a.length < b.length;
}

// A stable insertion sort of a group whose texts share `depth` bytes.
void insertionSort(SortItem* items, std::size_t count, std::size_t depth) {
  for (std::size_t i = 1; i < count; ++i) {
    const SortItem item = items[i];
    std::size_t j = i;
    for (; j > 0 && before(item, items[j - 1], depth); --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

// A group still to sort: `count` items from `first`, equal in their first
// `depth` bytes.
struct Group {
  std::size_t first;
  std::size_t count;
  std::size_t depth;
};

}  // namespace

void sortUrls(SortItem* items, SortItem* spare, std::size_t count, std::size_t shared) {
  constexpr std::size_t BUCKETS = 257;
  std::array<std::size_t, BUCKETS> sizes{};
  // Each item's bucket in the pass under way, so that the pass that moves
  // the items reads no text again.
  std::vector<std::uint16_t> buckets(count);
  std::vector<Group> work{{0, count, shared}};
  while (!work.empty()) {
    Group group = work.back();
    work.pop_back();
    SortItem* const group_items = items + group.first;
    if (group.count <= SMALL_GROUP) {
      insertionSort(group_items, group.count, group.depth);
      continue;
    }
    // Bytes that the whole group shares split nothing: go past them.
    std::uint16_t* const bucket = buckets.data() + group.first;
    std::size_t only = 0;
    for (;;) {
      sizes.fill(0);
      for (std::size_t i = 0; i < group.count; ++i) {
        bucket[i] = static_cast<std::uint16_t>(bucketOf(group_items[i], group.depth));
        ++sizes[bucket[i]];
      }
      only = bucket[0];
      if (sizes[only] != group.count) break;
      if (only == 0) break;  // every text has ended: all equal, in order
      ++group.depth;
    }
    if (sizes[only] == group.count) continue;
    // Counting sort by the byte at `depth`, which keeps equal bytes in order.
    std::array<std::size_t, BUCKETS> next{};
    for (std::size_t b = 1; b < BUCKETS; ++b) next[b] = next[b - 1] + sizes[b - 1];
    SortItem* const moved = spare + group.first;
    for (std::size_t i = 0; i < group.count; ++i) moved[next[bucket[i]]++] = group_items[i];
    std::copy(moved, moved + group.count, group_items);
    // Texts that ended are equal and in order; every other bucket goes on.
    std::size_t at = group.first + sizes[0];
    for (std::size_t b = 1; b < BUCKETS; ++b) {
      if (sizes[b] > 1) work.push_back(Group{at, sizes[b], group.depth + 1});
      at += sizes[b];
    }
  }
}

}  // namespace webpages
