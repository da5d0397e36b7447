#include "store/url_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "posix/large_array.h"
#include "posix/speed_trick.h"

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
    // Texts of a small group most often differ at once, which a call of
    // memcmp() would cost more to tell.
    const auto x = static_cast<unsigned char>(a.text[depth]);
    const auto y = static_cast<unsigned char>(b.text[depth]);
    if (x != y) return x < y;
    const int order = std::memcmp(a.text + depth, b.text + depth, common - depth);
    if (order != 0) return order < 0;
  }
  return a.length < b.length;
}

// Whether the texts of `a` and `b`, equal in their first `depth` bytes, are
// equal.
bool same(const SortItem& a, const SortItem& b, std::size_t depth) {
  return a.length == b.length && (depth == a.length || (a.text[depth] == b.text[depth] &&
                                                        std::memcmp(a.text + depth, b.text + depth,
                                                                    a.length - depth) == 0));
}

// How many bytes from `depth` on all the `count` texts at `items` share,
// which is at least one: one pass over the group, reading each text in
// order, rather than a pass of counting for each byte.
std::size_t sharedAfter(const SortItem* items, std::size_t count, std::size_t depth) {
  const char* const first = items[0].text + depth;
  std::size_t shared = items[0].length - depth;
  for (std::size_t i = 1; i < count && shared > 1; ++i) {
    const char* const text = items[i].text + depth;
    const std::size_t limit = std::min<std::size_t>(shared, items[i].length - depth);
    shared = static_cast<std::size_t>(std::mismatch(first, first + limit, text).first - first);
  }
  return shared;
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

// A pass that splits off fewer than one item in this many splits little;
// after this many such passes in a row, a group is finished by comparing
// texts. URLs that are prefixes of one another, a byte longer each, would
// otherwise cost a pass over the whole group for each byte of the longest.
constexpr std::size_t LITTLE_SPLIT = 32;
constexpr std::uint8_t PASSES_BEFORE_COMPARING = 8;

// A group still to sort: `count` items from `first`, equal in their first
// `depth` bytes, which lie in the spare room when `in_spare`; `stalls`
// passes in a row that split it little made it.
struct Group {
  std::size_t first;
  std::size_t count;
  std::size_t depth;
  bool in_spare;
  std::uint8_t stalls;
};

}  // namespace

void sortUrls(SortItem* items, SortItem* spare, std::uint8_t* repeats, std::size_t count,
              std::size_t shared) {
  constexpr std::size_t BUCKETS = 257;
  std::array<std::size_t, BUCKETS> sizes{};
  std::array<std::size_t, BUCKETS> next{};
  // Each item's bucket in the pass under way, so that the pass that moves
  // the items reads no text again.
  std::vector<std::uint16_t, LargeArrayAllocator<std::uint16_t>> buckets(count);
  std::vector<Group> work{{0, count, shared, false, 0}};
  // Each pass moves a group between the two rooms; a group that is done
  // goes back to `items` if it is not there.
  const auto settle = [&](std::size_t first, std::size_t size, bool in_spare) {
    if (in_spare) std::copy(spare + first, spare + first + size, items + first);
  };
  while (!work.empty()) {
    Group group = work.back();
    work.pop_back();
    SortItem* const from = (group.in_spare ? spare : items) + group.first;
    if (group.count <= SMALL_GROUP || group.stalls >= PASSES_BEFORE_COMPARING) {
      if (group.count <= SMALL_GROUP) {
        insertionSort(from, group.count, group.depth);
      } else {
        const std::size_t depth = group.depth;
        std::stable_sort(from, from + group.count, [depth](const SortItem& a, const SortItem& b) {
          return before(a, b, depth);
        });
      }
      // The texts were just read, so telling equal neighbours costs little
      // now.
      if (group.count > 0) repeats[group.first] = 0;
      for (std::size_t i = 1; i < group.count; ++i) {
        repeats[group.first + i] = same(from[i - 1], from[i], group.depth) ? 1 : 0;
      }
      settle(group.first, group.count, group.in_spare);
      continue;
    }
    // Bytes that the whole group shares split nothing: go past them. A group
    // uses the buckets from `lowest` to `highest` alone, which are all a pass
    // looks at; every size is zero between groups.
    std::uint16_t* const bucket = buckets.data() + group.first;
    std::size_t lowest = 0;
    std::size_t highest = 0;
    for (;;) {
      lowest = BUCKETS;
      highest = 0;
      for (std::size_t i = 0; i < group.count; ++i) {
        const std::size_t b = bucketOf(from[i], group.depth);
        bucket[i] = static_cast<std::uint16_t>(b);
        ++sizes[b];
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
      }
      if (lowest != highest || lowest == 0) break;
      sizes[lowest] = 0;
      group.depth +=
          trickOn(Trick::COMMON_PREFIX) ? sharedAfter(from, group.count, group.depth) : 1;
    }
    if (lowest == highest) {
      // Every text has ended: all are equal, and in order.
      sizes[0] = 0;
      std::fill(repeats + group.first, repeats + group.first + group.count, 1);
      repeats[group.first] = 0;
      settle(group.first, group.count, group.in_spare);
      continue;
    }
    // Counting sort by the byte at `depth` into the other room, which keeps
    // equal bytes in order.
    next[lowest] = 0;
    for (std::size_t b = lowest + 1; b <= highest; ++b) next[b] = next[b - 1] + sizes[b - 1];
    const bool to_spare = !group.in_spare;
    SortItem* const to = (to_spare ? spare : items) + group.first;
    for (std::size_t i = 0; i < group.count; ++i) to[next[bucket[i]]++] = from[i];
    // Texts that ended are equal and in order, and so is a bucket of one;
    // every other bucket goes on.
    std::size_t largest = 0;
    for (std::size_t b = std::max<std::size_t>(lowest, 1); b <= highest; ++b) {
      largest = std::max(largest, sizes[b]);
    }
    const bool little = (group.count - largest) * LITTLE_SPLIT < group.count;
    std::size_t at = group.first;
    for (std::size_t b = lowest; b <= highest; ++b) {
      const std::size_t size = sizes[b];
      sizes[b] = 0;
      if (b == 0) {
        std::fill(repeats + at, repeats + at + size, 1);
        repeats[at] = 0;
        settle(at, size, to_spare);
      } else if (size > 1) {
        const std::uint8_t stalls =
            little && size == largest ? static_cast<std::uint8_t>(group.stalls + 1) : 0;
        work.push_back(Group{at, size, group.depth + 1, to_spare, stalls});
      } else if (size == 1) {
        repeats[at] = 0;
        settle(at, 1, to_spare);
      }
      at += size;
    }
  }
}

}  // namespace webpages
