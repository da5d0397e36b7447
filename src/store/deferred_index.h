// The page list's slots that its index has not taken in yet.
#ifndef WEBPAGES_STORE_DEFERRED_INDEX_H_
#define WEBPAGES_STORE_DEFERRED_INDEX_H_

#include <cstddef>

#include "store/page_arena.h"
#include "store/page_slot.h"
#include "store/url_index.h"

namespace webpages {

// Where the index of a list of slots stands: pages seeded are left out of
// it until a search needs them, and are then taken in all in one pass, so
// that a run that only seeds, lists or sorts its pages never hashes them.
//  1. The slots before indexed() are in the index, and each one's
//     previous_copy holds.
//  2. The slots from indexed() on are live, out of the index, and the
//     index has room made for each of them.
class DeferredIndex {
 public:
  // URLs are hashed, and their cells fetched, in groups of this many.
  static constexpr std::size_t GROUP = 32;

  // REQUIRES: `index` and `arena`, whose texts the slots name, outlive this.
  DeferredIndex(UrlIndex& index, const PageArena& arena) : index_(&index), arena_(&arena) {}

  std::size_t indexed() const { return indexed_; }

  // How many of `slots` slots are still out of the index.
  std::size_t waiting(std::size_t slots) const { return slots - indexed_; }

  // Takes the slots from indexed() up to `end` of `slots` into the index,
  // in order, and links each to the copy stored before it. Never fails: the
  // room was made (2).
  // REQUIRES: indexed() <= end
  void takeIn(PageSlot* slots, std::size_t end);

  // Notes that the slots before `end` are in the index, as the caller put
  // them there itself.
  void indexedUpTo(std::size_t end) { indexed_ = end; }

  // Empties the index: every slot is out of it again.
  void clear() {
    index_->clear();
    indexed_ = 0;
  }

 private:
  UrlIndex* index_;
  const PageArena* arena_;
  std::size_t indexed_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_DEFERRED_INDEX_H_
