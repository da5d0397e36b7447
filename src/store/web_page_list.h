// The page list: every page of the run, in order of arrival.
#ifndef WEBPAGES_STORE_WEB_PAGE_LIST_H_
#define WEBPAGES_STORE_WEB_PAGE_LIST_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "posix/large_array.h"
#include "posix/speed_trick.h"
#include "store/deferred_index.h"
#include "store/limits.h"
#include "store/live_bits.h"
#include "store/page_arena.h"
#include "store/page_slot.h"
#include "store/siphash.h"
#include "store/url_index.h"
#include "store/web_page.h"

namespace webpages {

// A list of at most MAX_PAGES pages that owns its pages. Positions count
// from 0 in list order; -1 means "not in the list". The same URL may be
// stored any number of times. Adding, removing and finding a page take
// O(log MAX_PAGES) time on average, sort() time in proportion to the bytes
// that tell the URLs apart, forEach() O(n); a few rare steps take O(n)
// (web_page_list.cc says which). A group operation (...All()) does what
// its single form does one by one, faster in a list too big for the
// caches. A removed page leaves a dead slot, so that no page moves:
//  1. Pages stand in arrival slots, in list order, each naming its text in
//     arena_; a dead slot names none. count() is the live slots.
//  2. index_ maps each distinct URL to the slot of its copy stored last,
//     and each slot links to the copy stored before it, for the slots
//     deferred_ says it holds.
//  3. While dead_ is 0, a slot's number is its page's position; after,
//     live_ counts the live slots before it.
class WebPageList {
 public:
  enum class AddResult {
    ADDED,
    FULL,       // the list already holds MAX_PAGES pages; nothing changed
    NO_MEMORY,  // no memory was left for the page; nothing changed
  };

  // A list whose index is keyed at random, so that no one can choose URLs
  // that collide in it; or under `key`, which changes no answer, only how
  // long searches take.
  WebPageList() : WebPageList(randomSipKey()) {}
  explicit WebPageList(const SipKey& key) : index_(key, arena_), deferred_(index_, arena_) {}
  WebPageList(const WebPageList&) = delete;
  WebPageList& operator=(const WebPageList&) = delete;

  // Stores a copy of `url` as a new page after the last one.
  // REQUIRES: url.size() <= MAX_URL_LENGTH, and `url` is not a view of one
  // of this list's own pages.
  AddResult insert(std::string_view url) { return appendHashed(url, index_.hashOf(url)); }

  // insert() for each of the `count` URLs at `urls`, in order; returns how
  // many it stored. When fewer, `refusal` tells why the next one was
  // refused, and the rest were not tried.
  // REQUIRES: as insert() for each URL
  std::size_t insertAll(const std::string_view* urls, std::size_t count, AddResult& refusal);

  // insertAll(), leaving the pages out of the index until an insert, a
  // delete or a search needs them (DeferredIndex); their room in it is made
  // now, so that taking them in never fails.
  // REQUIRES: as insert() for each URL
  std::size_t seedAll(const std::string_view* urls, std::size_t count, AddResult& refusal);

  // Makes room ahead for `pages` more pages in the slots and the index.
  // Returns false if memory ran out; the pages are unchanged then.
  bool reserve(std::int32_t pages);

  // The hint that about `pages` more pages of texts as long, on average, as
  // those stored are coming (PageArena::expect()); none while it is empty.
  void expectMore(std::int32_t pages);

  // Deletes the copy of `url` stored last, if any; the pages after it move
  // up one position. This and the searches are not const, as the first of
  // them after seedAll() indexes the pages seeded.
  void remove(std::string_view url) { removeAll(&url, 1); }
  void removeAll(const std::string_view* urls, std::size_t count);

  // Whether `url` is in the list, for tests: the menu answers m by whereAll().
  bool member(std::string_view url) { return where(url) >= 0; }

  // The position of the copy of `url` stored last, or -1 when there is
  // none; whereAll() stores where(urls[i]) in positions[i].
  std::int32_t where(std::string_view url);
  void whereAll(const std::string_view* urls, std::size_t count, std::int32_t* positions);

  // Orders the pages by their URLs as WebPage::operator< does, stably.
  // Never fails: without memory for a radix sort, it sorts in place.
  void sort();

  // Calls `visit(const WebPage&)` for each page in list order.
  template <typename Visitor>
  void forEach(Visitor&& visit) const {
    // After a sort, texts fetched a few pages ahead overlap their waits; in
    // the arena's order the processor sees them coming by itself.
    const bool ahead = !in_arena_order_ && trickOn(Trick::LISTING_PREFETCH);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (ahead && i + AHEAD < slots_.size() && slots_[i + AHEAD].text != PageArena::NO_HANDLE) {
        arena_.prefetch(slots_[i + AHEAD].text, LIKELY_URL_LENGTH);
      }
      if (slots_[i].text != PageArena::NO_HANDLE) visit(WebPage(arena_.url(slots_[i].text)));
    }
  }

  // The pages: every slot but the dead ones (1).
  std::int32_t count() const { return static_cast<std::int32_t>(slots_.size() - dead_); }

  // For tests: the most index cells that a search for a stored URL reads.
  std::size_t longestProbeForTesting() {
    indexAll();
    return index_.longestProbeForTesting();
  }

 private:
  static constexpr std::uint32_t NO_SLOT = UrlIndex::NO_SLOT;
  // Twice the capacity: packing comes at most once in MAX_PAGES inserts.
  static constexpr std::size_t SLOT_CAPACITY = 2 * static_cast<std::size_t>(MAX_PAGES);
  static_assert(SLOT_CAPACITY <= std::size_t{UrlIndex::MAX_SLOT} + 1);
  static constexpr std::size_t FIRST_SLOTS = 1024;
  // whereAll() and insertAll() work in groups of this many URLs.
  static constexpr std::size_t GROUP = DeferredIndex::GROUP;
  // forEach() fetches this many pages ahead, most URLs in two cache lines.
  static constexpr std::size_t AHEAD = 8;
  static constexpr std::size_t LIKELY_URL_LENGTH = 64;

  // Hashes the `count` URLs into `hashes` and starts fetching their cells.
  // REQUIRES: count <= GROUP
  void hashGroup(const std::string_view* urls, std::size_t count, UrlIndex::Hash* hashes) const;
  // insert() and remove() for `url`, whose index hash is `hash`.
  AddResult appendHashed(std::string_view url, UrlIndex::Hash hash);
  void removeHashed(std::string_view url, UrlIndex::Hash hash);

  // Takes every slot into the index; inline, as nearly every call finds
  // none left out.
  void indexAll() {
    if (deferred_.indexed() != slots_.size()) deferred_.takeIn(slots_.data(), slots_.size());
  }
  // Stores `url` in a new last slot, out of the index, making room first.
  AddResult appendSlot(std::string_view url);
  // Whether `urls` more pages fit as the list stands, with room made for
  // them: then storeSlot() may store each. False when they do not fit, when
  // the slots must be packed first, or when memory ran out.
  bool roomFor(std::size_t urls);
  // appendSlot() with the room made: NO_MEMORY only when the arena had
  // none for the text, the list then as it was.
  // REQUIRES: url.size() <= MAX_URL_LENGTH, and grow() made room.
  AddResult storeSlot(std::string_view url);
  // Indexes every page, then for each group of up to GROUP of the `count`
  // URLs starts their searches and calls `search(first, n, hashes, cells)`.
  template <typename Search>
  void searchInGroups(const std::string_view* urls, std::size_t count, Search&& search);

  // Grows the slots (and live_, while in use) and the index to take `urls`
  // more pages; inline, as nearly every answer to an add is that there is
  // room. Throws std::bad_alloc, leaving the pages unchanged.
  void grow(std::size_t urls) {
    const std::size_t indexed = index_.size() + deferred_.waiting(slots_.size()) + urls;
    if (index_.mustGrowFor(indexed)) growWithIndex(urls, indexed);
    if (std::min(slots_.size() + urls, SLOT_CAPACITY) > slots_.capacity()) {
      growSlotsTo(nextSlotCapacity(urls));
    }
    index_.reserve(indexed);
  }
  std::size_t nextSlotCapacity(std::size_t urls) const;
  void growSlotsTo(std::size_t capacity);
  // Grows the index and the slots together in one mapping, where both are
  // large enough; does nothing otherwise, or without memory.
  void growWithIndex(std::size_t urls, std::size_t indexed);
  // 1 for a live slot, 0 for a dead or unused one.
  std::int32_t liveAt(std::size_t slot) const;
  // Fills live_ for the first dead slot. False if memory ran out.
  // REQUIRES: dead_ == 0
  bool startCounting();
  // where()'s answer for `slot`: its position, or -1 for NO_SLOT.
  std::int32_t positionOf(std::uint32_t slot) const;
  // Moves the live slots to the front, in order. Never fails.
  // The index is stale until reindex().
  void packSlots();
  // Copies the live texts into a fresh arena. Throws std::bad_alloc,
  // leaving the list unchanged.
  void rebuildArena();
  // sort() by a radix sort, renumbering the index rather than rehashing.
  // False, changing nothing, if memory for its work ran out.
  bool radixSort();
  // Empties the index, to be rebuilt as it is next needed.
  // REQUIRES: dead_ == 0
  void reindex();

  PageArena arena_;
  UrlIndex index_;       // over arena_'s texts
  ArrayRoom slot_room_;  // made with the index's room (growWithIndex())
  // In list order; never more than SLOT_CAPACITY.
  std::vector<PageSlot, LargeArrayAllocator<PageSlot>> slots_{
      LargeArrayAllocator<PageSlot>(&slot_room_)};
  LiveBits live_;               // liveAt() of each slot, while dead_ > 0
  std::uint32_t dead_ = 0;      // dead slots
  DeferredIndex deferred_;      // which slots index_ holds (seedAll(), reindex())
  bool in_arena_order_ = true;  // the live texts lie in arena_ in list order
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_WEB_PAGE_LIST_H_
