// Sorting URL texts in byte order, stably, without comparing whole texts.
#ifndef WEBPAGES_STORE_URL_SORT_H_
#define WEBPAGES_STORE_URL_SORT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace webpages {

// A text to sort, and the number its owner knows it by.
struct SortItem {
  const char* text;
  std::uint32_t length;
  std::uint32_t id;

  std::string_view url() const { return std::string_view(text, length); }
};

// Sorts the `count` items at `items` by their texts in byte order (bytes
// unsigned, a prefix first), keeping the order of items whose texts are
// equal. `spare` is room for as many items, which the sort writes over.
// Sets repeats[i] to 1 when the text of the item that ends at place i is
// equal to the one before it, else to 0: a text is read while it is still
// in the caches, rather than once more afterwards.
// Every text begins with the same `shared` bytes, which are not looked at.
// A most-significant-digit radix sort: each byte of a text is read about
// once for every pass that its group of texts still shares, so the cost
// grows with the bytes that tell the texts apart, not with n log n
// comparisons of long shared prefixes. A group that passes split little
// (texts that are prefixes of one another, each a byte longer) is finished
// by std::stable_sort, so that such texts cost about what comparing them
// would, not a pass for each byte of the longest. Uses no recursion, so
// any text length runs on a small stack. Throws std::bad_alloc when its
// own work list finds no memory; the items are then in some order, all
// there.
void sortUrls(SortItem* items, SortItem* spare, std::uint8_t* repeats, std::size_t count,
              std::size_t shared = 0);

}  // namespace webpages

#endif  // WEBPAGES_STORE_URL_SORT_H_
