// The page list: every page of the run, in order of arrival.
#ifndef WEBPAGES_STORE_WEB_PAGE_LIST_H_
#define WEBPAGES_STORE_WEB_PAGE_LIST_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/fenwick_tree.h"
#include "store/limits.h"
#include "store/page_arena.h"
#include "store/siphash.h"
#include "store/web_page.h"

namespace webpages {

// A list of at most MAX_PAGES pages that owns its pages. Positions count
// from 0 in list order; -1 means "not in the list". The same URL may be
// stored any number of times.
//
// Adding, removing and finding a page take O(log MAX_PAGES) time on average
// whatever the list holds, and O(1) while no page has been removed; sort()
// takes time in proportion to the bytes that tell the URLs apart, and
// forEach() O(n) for n pages. A remove that finds no
// memory for the counts below takes O(n) instead, and so does the add that
// packs the slots, once in at least MAX_PAGES adds:
//  - Pages stand in arrival slots, in list order; each slot refers to its
//    URL text in an arena.
//  - A hash index maps each distinct URL to the slot of its copy stored
//    last, and each slot links to the slot of the copy stored before it.
//  - A removed page leaves a dead slot behind. Once there are dead slots, a
//    Fenwick tree over the slots counts the live ones before a slot, which
//    is the page's position; until then the slot number is the position,
//    and the tree is not even allocated.
//  - When the slots run out, the live ones are packed to the front, so the
//    packing is amortised over at least MAX_PAGES inserts.
// An index cell keeps the text's handle next to the slot, so that a search
// reads the index and the text and nothing else; cells and slots take 8
// bytes each. The index grows with the distinct URLs.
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
  explicit WebPageList(const SipKey& key) : key_(key) {}
  WebPageList(const WebPageList&) = delete;
  WebPageList& operator=(const WebPageList&) = delete;

  // Stores a copy of `url` as a new page after the last one.
  // REQUIRES: url.size() <= MAX_URL_LENGTH, and `url` is not a view of one
  // of this list's own pages.
  AddResult insert(std::string_view url) { return append(WebPage(url)); }

  // Stores copies of the `count` URLs at `urls`, in order, as insert() does
  // one by one, and returns how many it stored. When that is fewer than
  // `count`, `refusal` tells why insert() refused the next one, and the
  // rest were not tried. Faster than insert() one by one in a list too big
  // for the caches, as the searches of the index overlap.
  // REQUIRES: as insert() for each URL
  std::size_t insertAll(const std::string_view* urls, std::size_t count, AddResult& refusal);

  // Makes room ahead for `pages` more pages in the slots and the index, so
  // that adding them grows neither (their texts still take arena blocks as
  // they come). Returns false if memory ran out; the pages are unchanged
  // then, and pages can still be added.
  bool reserve(std::int32_t pages);

  // Deletes the copy of `url` that where() reports, the one stored last.
  // The pages after it move up one position. Does nothing when `url` is not
  // in the list.
  void remove(std::string_view url);

  // Returns false if `url` is not in the list. Used by tests; the menu
  // asks where() and answers m from the position.
  bool member(std::string_view url) const { return where(url) >= 0; }

  // Returns the position of the copy of `url` stored last, or -1 when `url`
  // is not in the list.
  std::int32_t where(std::string_view url) const;

  // Stores where(urls[i]) in positions[i] for each of the `count` URLs.
  // Searches many URLs faster than where() does one by one in a list too
  // big for the caches, as the reads of many searches overlap.
  void whereAll(const std::string_view* urls, std::size_t count, std::int32_t* positions) const;

  // Orders the pages by their URLs, compared as WebPage::operator< does.
  // Equal URLs keep their relative order. A radix sort, or without memory
  // for its work a comparison sort in place; never fails.
  void sort();

  // Calls `visit(const WebPage&)` for each page in list order.
  template <typename Visitor>
  void forEach(Visitor&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.text != PageArena::NO_HANDLE) visit(WebPage(arena_.url(slot.text)));
    }
  }

  std::int32_t count() const { return count_; }

  // For tests: the most index cells that a search for a stored URL reads.
  std::size_t longestProbeForTesting() const;

 private:
  static constexpr std::uint32_t NO_SLOT = UINT32_MAX;
  // Twice the capacity, so that packing happens at most once per MAX_PAGES
  // inserts.
  static constexpr std::size_t SLOT_CAPACITY = 2 * static_cast<std::size_t>(MAX_PAGES);
  static constexpr std::size_t FIRST_SLOTS = 1024;

  // An index cell. Its key holds a slot number in its low SLOT_BITS and,
  // above it, the top bits of the URL's hash, which rule out most other
  // URLs without reading their text.
  struct Cell {
    std::uint32_t key;       // hash bits and slot, or EMPTY_KEY
    PageArena::Handle text;  // the slot's text
  };
  static constexpr unsigned SLOT_BITS = 18;
  static constexpr std::uint32_t SLOT_MASK = (std::uint32_t{1} << SLOT_BITS) - 1;
  static constexpr std::uint32_t EMPTY_KEY = UINT32_MAX;  // its slot bits name no slot
  static constexpr Cell EMPTY_CELL = {EMPTY_KEY, PageArena::NO_HANDLE};
  static_assert(SLOT_CAPACITY <= SLOT_MASK);
  // Powers of two. The index keeps its load at 4/5 or under, so MAX_PAGES
  // distinct URLs fit the largest one; a smaller index keeps more of it in
  // the caches, which pays more than short probes do. A URL's home cell
  // comes from hash bits below those a cell keeps, so the two tests are
  // independent.
  static constexpr std::size_t FIRST_INDEX_SIZE = 1024;
  static constexpr std::size_t MAX_INDEX_SIZE = std::size_t{1} << (SLOT_BITS - 1);
  // The cells `urls` distinct URLs need at that load.
  static constexpr std::size_t indexSizeFor(std::size_t urls) { return urls * 5 / 4 + 1; }

  struct Slot {
    PageArena::Handle text;       // NO_HANDLE in a dead slot
    std::uint32_t previous_copy;  // slot of the copy of this URL stored before, or NO_SLOT
  };

  // The index hash: the low 32 bits of SipHash-1-3 under key_.
  std::uint32_t hashOf(std::string_view url) const {
    return static_cast<std::uint32_t>(sipHash<1, 3>(key_, url));
  }
  Cell cellFor(std::uint32_t hash, std::uint32_t slot) const {
    return Cell{(hash & ~SLOT_MASK) | slot, slots_[slot].text};
  }

  WebPage pageIn(std::uint32_t slot) const { return WebPage(arena_.url(slots_[slot].text)); }

  // whereAll() and insertAll() work in groups of this many URLs.
  static constexpr std::size_t GROUP = 32;

  // Stores the hash of each of the `count` URLs at `urls` in `hashes`.
  // REQUIRES: count <= GROUP
  void hashGroup(const std::string_view* urls, std::size_t count, std::uint32_t* hashes) const;

  // Starts bringing the home cell of each of the `count` hashes into the
  // caches. In a big list nearly every search misses the caches for its
  // cell; one search waits for its miss alone, but the misses of a group,
  // started in one tight loop, overlap.
  void prefetchHomes(const std::uint32_t* hashes, std::size_t count) const;

  // Whether `cell`'s hash bits are those of `hash`: then its URL is very
  // likely the one hashed, and the text tells for sure.
  static bool sameHashBits(const Cell& cell, std::uint32_t hash) {
    return ((cell.key ^ hash) & ~SLOT_MASK) == 0;
  }

  // The linear probe of the index: returns the number of the first cell
  // from `hash`'s home cell on that is empty or for which `stop(cell)`
  // holds. REQUIRES: the index is allocated
  template <typename Stop>
  std::size_t probe(std::uint32_t hash, Stop&& stop) const {
    assert(!index_.empty());
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i].key != EMPTY_KEY && !stop(index_[i])) i = (i + 1) & mask;
    return i;
  }

  // Stores a copy of `page` after the last one.
  // REQUIRES: page.url().size() <= MAX_URL_LENGTH, and `page` is not a view
  // of one of this list's own pages.
  AddResult append(const WebPage& page);

  // append() for `page`, whose URL's hash is `hash`.
  AddResult appendHashed(const WebPage& page, std::uint32_t hash);

  // Grows the slots (and the counts, while they are in use) and the index to
  // take `urls` more pages. Throws std::bad_alloc, leaving the pages
  // unchanged.
  void grow(std::size_t urls);

  // Returns the number of the index cell that holds `page`'s URL, or of the
  // empty cell where it would go. REQUIRES: the index is allocated.
  std::size_t findCell(const WebPage& page, std::uint32_t hash) const;

  // Puts the cell for `slot` into the first empty cell from `hash` on.
  void placeCell(std::uint32_t hash, std::uint32_t slot);

  // Empties index cell `cell`, keeping every probe sequence unbroken.
  void eraseCell(std::size_t cell);

  // 1 for a live slot, 0 for a dead or unused one.
  std::int32_t liveAt(std::size_t slot) const {
    return slot < slots_.size() && slots_[slot].text != PageArena::NO_HANDLE;
  }

  // Sizes the counts to the slots and fills them, as the first dead slot
  // needs. Returns false if memory for them ran out.
  // REQUIRES: no dead slots
  bool startCounting();

  // Until a page is removed, slot numbers are positions; after, the tree
  // counts the live slots before `slot`.
  std::int32_t positionOf(std::uint32_t slot) const {
    return dead_ == 0 ? static_cast<std::int32_t>(slot) : live_.sumBefore(slot);
  }

  // where() for `url`, whose hash is `hash`. REQUIRES: the index is allocated
  std::int32_t positionOfUrl(std::string_view url, std::uint32_t hash) const {
    const Cell cell = index_[findCell(WebPage(url), hash)];
    return cell.key == EMPTY_KEY ? -1 : positionOf(cell.key & SLOT_MASK);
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
  // dead slots, and moves the index's cells with their slots, rehashing
  // nothing. Returns false, changing nothing, if memory for its work ran
  // out.
  bool radixSort();

  // Rebuilds the index and the copy links from slots_, all of which must be
  // live.
  void reindex();

  // reindex() with the hash of each slot's URL from `hash_of_slot(i)`.
  template <typename HashOfSlot>
  void reindex(HashOfSlot&& hash_of_slot);

  SipKey key_;
  PageArena arena_;
  std::vector<Slot> slots_;   // in list order; never more than SLOT_CAPACITY
  FenwickTree live_;          // liveAt() of each slot, while dead_ > 0
  std::vector<Cell> index_;   // empty until the first page
  std::int32_t count_ = 0;    // live slots
  std::uint32_t dead_ = 0;    // dead slots
  std::size_t distinct_ = 0;  // occupied index cells
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_WEB_PAGE_LIST_H_
