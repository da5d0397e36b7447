/*
 * Works through the waiting slots in groups, each passing from texts to hashes to prefetched cells
 * to inserts.
 */
#include "store/deferred_index.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

namespace webpages {

void DeferredIndex::takeIn(PageSlot* slots, std::size_t end) {
  assert(indexed_ <= end);
  // In groups, as the list's inserts go, so that the cells' misses overlap.
  while (indexed_ < end) {
    // The last group may be short: 70 waiting slots go as 32, 32 and 6.
    const std::size_t n = std::min(GROUP, end - indexed_);
    std::array<std::string_view, GROUP> urls;
    for (std::size_t i = 0; i < n; ++i) {
      assert(slots[indexed_ + i].text != PageArena::NO_HANDLE);
      urls[i] = arena_->url(slots[indexed_ + i].text);
    }
    std::array<UrlIndex::Hash, GROUP> hashes{};
    index_->hashAll(urls.data(), n, hashes.data());
    for (std::size_t i = 0; i < n; ++i) index_->prefetch(hashes[i]);
    // Slot order matters within a group too: a repeated URL must find its earlier copy already
    // set.
    for (std::size_t i = 0; i < n; ++i) {
      PageSlot& slot = slots[indexed_ + i];
      slot.previous_copy =
          index_->set(urls[i], hashes[i], static_cast<std::uint32_t>(indexed_ + i), slot.text);
    }
    // Advances only after the group, as the slot numbers above count from it.
    indexed_ += n;
  }
}

}  // namespace webpages
