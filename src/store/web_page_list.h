// The page list: every page of the run, in order of arrival.
#ifndef WEBPAGES_STORE_WEB_PAGE_LIST_H_
#define WEBPAGES_STORE_WEB_PAGE_LIST_H_

#include <algorithm>
#include <cassert>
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
// stored any number of times.
//
// Adding, removing and finding a page take O(log MAX_PAGES) time on average
// whatever the list holds, and O(1) while no page has been removed; sort()
// takes time in proportion to the bytes that tell the URLs apart, and
// forEach() O(n) for n pages. A remove that finds no memory for the counts
// below takes O(n) instead, and so does the add that packs the slots, once
// in at least MAX_PAGES adds; so does the first insert, remove or search
// after seedAll(), which indexes the pages seeded:
//  - Pages stand in arrival slots, in list order; each slot refers to its
//    URL text in an arena.
//  - A UrlIndex maps each distinct URL to the slot of its copy stored last,
//    and each slot links to the slot of the copy stored before it.
//  - A removed page leaves a dead slot behind. Once there are dead slots, a
//    bit for each slot and a Fenwick tree over words of them (LiveBits)
//    count the live ones before a slot, which is the page's position; until
//    then the slot number is the position, and the counts are not even
//    allocated.
//  - When the slots run out, the live ones are packed to the front, so the
//    packing is amortised over at least MAX_PAGES inserts.
// Slots take 8 bytes each, and index cells 10 with the hash bits kept
// beside them; the index grows with the distinct URLs.
class WebPageList {
 public:
  enum class AddResult {
    ADDED,
    FULL,       // the list already holds MAX_PAGES pages; nothing changed
    NO_MEMORY,  // no memory was left for the page; nothing changed
  };

  // A list whose index is keyed at random (randomSipKey()), so that no
  // one can choose URLs that collide in it.
  WebPageList() : WebPageList(randomSipKey()) {}
  // A list whose index hashes under `key`. Nothing the list answers depends
  // on the key; only how long its searches take does.
  explicit WebPageList(const SipKey& key) : index_(key, arena_), deferred_(index_, arena_) {}
  WebPageList(const WebPageList&) = delete;
  WebPageList& operator=(const WebPageList&) = delete;

  // Stores a copy of `url` as a new page after the last one.
  // REQUIRES: url.size() <= MAX_URL_LENGTH, and `url` is not a view of one
  // of this list's own pages.
  AddResult insert(std::string_view url) { return appendHashed(url, index_.hashOf(url)); }

  // Stores copies of the `count` URLs at `urls`, in order, as insert() does
  // one by one, and returns how many it stored. When that is fewer than
  // `count`, `refusal` tells why insert() refused the next one, and the
  // rest were not tried. Faster than insert() one by one in a list too big
  // for the caches, as the searches of the index overlap.
  // REQUIRES: as insert() for each URL
  std::size_t insertAll(const std::string_view* urls, std::size_t count, AddResult& refusal);

  // Stores copies of the `count` URLs as insertAll() does, but leaves them
  // out of the index until an insert, a delete or a search needs it, which
  // then takes them all in one pass: a run that only seeds, lists or sorts
  // its pages never hashes them. The room they will take in the index is
  // made now, so indexing them later never fails.
  // REQUIRES: as insert() for each URL
  std::size_t seedAll(const std::string_view* urls, std::size_t count, AddResult& refusal);

  // Makes room ahead for `pages` more pages in the slots and the index, so
  // that adding them grows neither (their texts still take arena blocks as
  // they come). Returns false if memory ran out; the pages are unchanged
  // then, and pages can still be added.
  bool reserve(std::int32_t pages);

  // Takes the hint that about `pages` more pages are coming whose texts are
  // as long, on average, as those stored so far: the arena lays out its
  // next blocks for them (PageArena::expect()). Does nothing while the list
  // has no page.
  void expectMore(std::int32_t pages);

  // Deletes the copy of `url` that where() reports, the one stored last.
  // The pages after it move up one position. Does nothing when `url` is not
  // in the list.
  // remove(), member(), where() and their groups are not const, as the
  // first of them after seedAll() indexes the seeded pages.
  void remove(std::string_view url) { removeAll(&url, 1); }

  // Deletes the `count` URLs at `urls`, in order, as remove() does one by
  // one. Faster than remove() one by one in a list too big for the
  // caches, as the reads of many deletes overlap.
  void removeAll(const std::string_view* urls, std::size_t count);

  // Returns false if `url` is not in the list. Used by tests; the menu
  // asks whereAll() and answers m from the position.
  bool member(std::string_view url) { return where(url) >= 0; }

  // Returns the position of the copy of `url` stored last, or -1 when `url`
  // is not in the list.
  std::int32_t where(std::string_view url);

  // Stores where(urls[i]) in positions[i] for each of the `count` URLs.
  // Searches many URLs faster than where() does one by one in a list too
  // big for the caches, as the reads of many searches overlap.
  void whereAll(const std::string_view* urls, std::size_t count, std::int32_t* positions);

  // Orders the pages by their URLs, compared as WebPage::operator< does.
  // Equal URLs keep their relative order. A radix sort, or without memory
  // for its work a comparison sort in place; never fails.
  void sort();

  // Calls `visit(const WebPage&)` for each page in list order.
  template <typename Visitor>
  void forEach(Visitor&& visit) const {
    // In the arena's order the texts are read from front to back, which the
    // processor sees coming by itself.
    if (in_arena_order_ || !trickOn(Trick::LISTING_PREFETCH)) {
      for (const Slot& slot : slots_) {
        if (slot.text != PageArena::NO_HANDLE) visit(WebPage(arena_.url(slot.text)));
      }
      return;
    }
    // After a sort each text would wait for memory alone, but reads started
    // a few pages ahead overlap. Most URLs fit the two cache lines a text of
    // LIKELY_URL_LENGTH bytes would take.
    constexpr std::size_t AHEAD = 8;
    constexpr std::size_t LIKELY_URL_LENGTH = 64;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (i + AHEAD < slots_.size() && slots_[i + AHEAD].text != PageArena::NO_HANDLE) {
        arena_.prefetch(slots_[i + AHEAD].text, LIKELY_URL_LENGTH);
      }
      if (slots_[i].text != PageArena::NO_HANDLE) visit(WebPage(arena_.url(slots_[i].text)));
    }
  }

  // The live slots: every slot but the dead ones.
  std::int32_t count() const { return static_cast<std::int32_t>(slots_.size() - dead_); }

  // For tests: the most index cells that a search for a stored URL reads.
  std::size_t longestProbeForTesting() {
    indexAll();
    return index_.longestProbeForTesting();
  }

 private:
  static constexpr std::uint32_t NO_SLOT = UrlIndex::NO_SLOT;
  // Twice the capacity, so that packing happens at most once per MAX_PAGES
  // inserts.
  static constexpr std::size_t SLOT_CAPACITY = 2 * static_cast<std::size_t>(MAX_PAGES);
  static_assert(SLOT_CAPACITY <= std::size_t{UrlIndex::MAX_SLOT} + 1);
  static constexpr std::size_t FIRST_SLOTS = 1024;

  using Slot = PageSlot;

  // whereAll() and insertAll() work in groups of this many URLs.
  static constexpr std::size_t GROUP = DeferredIndex::GROUP;

  // Stores the index hash of each of the `count` URLs at `urls` in
  // `hashes`, and starts bringing their home cells into the caches.
  // REQUIRES: count <= GROUP
  void hashGroup(const std::string_view* urls, std::size_t count, UrlIndex::Hash* hashes) const;

  // insert() for `url`, whose index hash is `hash`.
  AddResult appendHashed(std::string_view url, UrlIndex::Hash hash);

  // Takes every slot into the index; inline, as nearly every call finds
  // none left out.
  void indexAll() {
    if (deferred_.indexed() != slots_.size()) deferred_.takeIn(slots_.data(), slots_.size());
  }

  // Stores `url` in a new last slot, out of the index, with room made for
  // it there.
  AddResult appendSlot(std::string_view url);

  // Returns true if `urls` more pages fit in the list as it stands and
  // grow() made room for them: then appendSlot() for each of them would
  // only take its text and its slot, as storeSlot() does. False when the
  // list has no room for so many, when the slots would run out before them
  // (and must then be packed), or when memory for the room ran out.
  bool roomFor(std::size_t urls);

  // Stores `url`'s text and a new last slot for it, out of the index.
  // Returns ADDED, or NO_MEMORY when the arena had no memory for the text;
  // the list is then as it was.
  // REQUIRES: url.size() <= MAX_URL_LENGTH, the list is not full, and
  // grow() made room for the slot and its cell.
  AddResult storeSlot(std::string_view url);

  // Indexes every page (indexAll()), then, for each group of up to GROUP
  // of the `count` URLs at `urls`, hashes them, starts their searches
  // (UrlIndex::startSearches()) and calls
  // `search(first, n, hashes, cells)` for urls[first] to urls[first + n - 1].
  template <typename Search>
  void searchInGroups(const std::string_view* urls, std::size_t count, Search&& search);

  // remove() for `url`, whose index hash is `hash`.
  void removeHashed(std::string_view url, UrlIndex::Hash hash);

  // Grows the slots (and the counts, while they are in use) and the index to
  // take `urls` more pages. Throws std::bad_alloc, leaving the pages
  // unchanged.
  void grow(std::size_t urls) {
    // Inline, as every add asks and nearly every answer is "there is".
    const std::size_t indexed = index_.size() + deferred_.waiting(slots_.size()) + urls;
    if (index_.mustGrowFor(indexed)) growWithIndex(urls, indexed);
    if (std::min(slots_.size() + urls, SLOT_CAPACITY) > slots_.capacity()) growSlots(urls);
    index_.reserve(indexed);
  }

  // The capacity that growSlots(urls) gives the slots.
  std::size_t nextSlotCapacity(std::size_t urls) const {
    const std::size_t slots = std::min(slots_.size() + urls, SLOT_CAPACITY);
    return std::min(std::max({slots, 2 * slots_.capacity(), FIRST_SLOTS}), SLOT_CAPACITY);
  }

  // grow() for the slots and the counts, when the slots are full.
  void growSlots(std::size_t urls) { growSlotsTo(nextSlotCapacity(urls)); }

  // Gives the slots room for `capacity`, and the counts too while they are
  // in use. Throws std::bad_alloc, leaving the pages unchanged.
  void growSlotsTo(std::size_t capacity);

  // For an index that must grow to take `indexed` URLs: grows it and the
  // slots, to the capacity they would grow to next, together in one mapping
  // (allocateArrays()), the index first, where both are that large. The
  // slots fill from their front, so that the large page the two share is
  // full unless the slots' part in it is empty. The slots may so grow some
  // pages before they must. Does nothing where memory ran out, or either is
  // too small for a mapping, or the slots have room for as many already.
  void growWithIndex(std::size_t urls, std::size_t indexed);

  // 1 for a live slot, 0 for a dead or unused one.
  std::int32_t liveAt(std::size_t slot) const {
    return slot < slots_.size() && slots_[slot].text != PageArena::NO_HANDLE;
  }

  // Sizes the counts to the slots and fills them, as the first dead slot
  // needs. Returns false if memory for them ran out.
  // REQUIRES: no dead slots
  bool startCounting();

  // The position of the page in `slot`, or -1 for NO_SLOT, as where()
  // answers. Until a page is removed, slot numbers are positions; after,
  // the counts give the live slots before `slot`.
  std::int32_t positionOf(std::uint32_t slot) const {
    if (slot == NO_SLOT) return -1;
    return dead_ == 0 ? static_cast<std::int32_t>(slot) : live_.liveBefore(slot);
  }

  // Moves the live slots to the front, in order, dropping the dead ones.
  // The index and the copy links are stale until reindex(). Never fails.
  void packSlots();

  // Copies the live texts into a fresh arena, dropping those of removed
  // pages. Throws std::bad_alloc, leaving the list unchanged.
  void rebuildArena();

  bool textLess(const Slot& a, const Slot& b) const {
    return WebPage(arena_.url(a.text)) < WebPage(arena_.url(b.text));
  }

  // Sorts the live pages by text with a radix sort (sortUrls()), drops the
  // dead slots, and renumbers the index's slots, rehashing nothing. Returns
  // false, changing nothing, if memory for its work ran out.
  bool radixSort();

  // Empties the index, so that the next insert, delete or search indexes
  // every slot again, and rebuilds the copy links then. All slots must be
  // live.
  void reindex();

  PageArena arena_;
  UrlIndex index_;  // over arena_'s texts
  // Room made for the slots together with the index's (growWithIndex()).
  ArrayRoom slot_room_;
  // In list order; never more than SLOT_CAPACITY. A long list's slots
  // are a mapping of their own.
  std::vector<Slot, LargeArrayAllocator<Slot>> slots_{LargeArrayAllocator<Slot>(&slot_room_)};
  LiveBits live_;           // liveAt() of each slot, while dead_ > 0
  std::uint32_t dead_ = 0;  // dead slots
  DeferredIndex deferred_;  // which slots index_ holds (seedAll(), reindex())
  // Whether the live slots' texts lie in the arena in list order: until a
  // sort, and again once the arena is rebuilt.
  bool in_arena_order_ = true;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_WEB_PAGE_LIST_H_
