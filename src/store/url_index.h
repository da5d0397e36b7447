// The page list's hash index: from a URL to the slot of its copy stored
// last.
#ifndef WEBPAGES_STORE_URL_INDEX_H_
#define WEBPAGES_STORE_URL_INDEX_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "posix/large_array.h"
#include "posix/speed_trick.h"
#include "store/limits.h"
#include "store/page_arena.h"
#include "store/siphash.h"

namespace webpages {

// Maps each of up to MAX_URLS distinct URLs to a slot number, which its
// owner gives meaning to; a find or a set takes O(1) time on average. The
// why of its keyed hash: nobody without the key can choose URLs that crowd
// one run of cells. url_index.cc says how the cells are laid out.
//  1. Each cell keeps beside its slot the handle of the URL's text in the
//     owner's arena: a search compares texts there and reads nothing else.
//  2. The load stays at 4/5 or under.
//  3. An empty cell is zero bytes.
class UrlIndex {
 public:
  using Hash = std::uint32_t;
  // Slot numbers run from 0 to MAX_SLOT.
  static constexpr unsigned SLOT_BITS = 18;
  static constexpr std::uint32_t MAX_SLOT = (std::uint32_t{1} << SLOT_BITS) - 2;
  // No URL maps to this; find() returns it for a URL not in the index.
  static constexpr std::uint32_t NO_SLOT = UINT32_MAX;
  static constexpr std::size_t MAX_URLS = static_cast<std::size_t>(MAX_PAGES);

  // An empty index whose URLs hash under `key`, and whose texts are those
  // of `arena`, which must outlive it. Nothing the index answers depends on
  // the key; only how long its searches take does.
  UrlIndex(const SipKey& key, const PageArena& arena) : key_(key), arena_(arena) {}
  UrlIndex(const UrlIndex&) = delete;
  UrlIndex& operator=(const UrlIndex&) = delete;

  // The hash that find(), set() and erase() take: the low 32 bits of
  // SipHash-1-3 under the key. Callers hash a group of URLs once, then
  // prefetch() and search.
  Hash hashOf(std::string_view url) const { return static_cast<Hash>(sipHash<1, 3>(key_, url)); }

  // hashOf() for each of the `count` URLs at `urls`, into hashes[i]: faster
  // than one by one, as they are hashed side by side.
  void hashAll(const std::string_view* urls, std::size_t count, Hash* hashes) const;

  // Returns the slot `url` maps to, or NO_SLOT when it is not in the index.
  // The list searches in groups (startSearches()); this is for set()'s
  // check and for tests.
  // REQUIRES: hash == hashOf(url)
  std::uint32_t find(std::string_view url, Hash hash) const;

  // Makes `url` map to `slot`, whose text has the handle `text` in the
  // arena. Returns the slot it mapped to before, or NO_SLOT when `url` was
  // not in the index: then it takes one URL of the room reserve() made.
  // Never fails.
  // REQUIRES: hash == hashOf(url), slot <= MAX_SLOT, the arena's text
  // `text` equals `url`, and there is room for one more URL if `url` is new
  std::uint32_t set(std::string_view url, Hash hash, std::uint32_t slot, PageArena::Handle text);

  // Takes `url` out of the index. Returns the slot it mapped to, or NO_SLOT
  // (changing nothing) when it was not in the index.
  // REQUIRES: hash == hashOf(url)
  std::uint32_t erase(std::string_view url, Hash hash);

  // Makes room for `urls` distinct URLs in all (at most MAX_URLS are ever
  // kept), so that set() needs no memory for them. Throws std::bad_alloc,
  // leaving the index as it was.
  void reserve(std::size_t urls) {
    // Inline, as every add asks and nearly every answer is "there is".
    if (mustGrowFor(urls)) resize(urls);
  }

  // Whether reserve(urls) must grow the cells, and take memory.
  bool mustGrowFor(std::size_t urls) const {
    return cellsFor(urls) > cell_count_ && cell_count_ < MAX_SIZE;
  }

  // The bytes of the storage that reserve(urls) makes.
  // REQUIRES: mustGrowFor(urls)
  std::size_t growthBytesFor(std::size_t urls) const {
    return storageCellsFor(cellCountFor(cell_count_, urls)) * sizeof(Cell);
  }

  // reserve(urls) in `storage`, zero bytes of growthBytesFor(urls) from
  // allocateArray() or allocateArrays(), which the index then owns. Never
  // fails.
  // REQUIRES: mustGrowFor(urls)
  void reserveIn(std::size_t urls, char* storage) noexcept;

  // Starts bringing the home cell of `hash` into the caches. In a big index
  // nearly every search misses the caches for its cell; one search waits
  // for its miss alone, but the misses of a group, each started as soon as
  // its hash is known, overlap.
  void prefetch(Hash hash) const {
    if (cell_count_ != 0 && trickOn(Trick::SEARCH_PREFETCH)) {
      __builtin_prefetch(&cells_[hash & (cell_count_ - 1)]);
    }
  }

  // Starts a search for each of the `count` URLs, whose home cells are best
  // on their way into the caches (prefetch()): stores in cells[i] the first
  // cell of the probe whose hash bits match, which most often holds the
  // URL, or the empty cell that ends the probe, and starts bringing the text
  // that cell names into the caches. After its cell, a search in a big
  // index misses the caches for the text; the misses of a group overlap.
  // REQUIRES: hashes[i] == hashOf(urls[i]) for each of the `count`
  void startSearches(const std::string_view* urls, const Hash* hashes, std::size_t count,
                     std::size_t* cells) const;

  // find() for a search that goes on from `cell`: the cell startSearches()
  // stored, with no change to the index since, or the home cell of `hash`.
  // REQUIRES: hash == hashOf(url), and no cell of the probe before `cell`
  // holds `url`
  std::uint32_t finishSearch(std::string_view url, Hash hash, std::size_t cell) const {
    if (cell_count_ == 0) return NO_SLOT;
    cell = probeFrom(cell, [&](const Cell& candidate) { return holds(candidate, url, hash); });
    return cells_[cell].key == EMPTY_KEY ? NO_SLOT : slotOf(cells_[cell]);
  }

  // Slot s becomes new_slot(s) for every URL, each keeping its cell.
  // REQUIRES: new_slot(s) <= MAX_SLOT for every slot s in the index
  template <typename NewSlot>
  void renumber(NewSlot&& new_slot) {
    for (std::size_t i = 0; i < cell_count_; ++i) {
      Cell& cell = cells_[i];
      if (cell.key == EMPTY_KEY) continue;
      const std::uint32_t slot = new_slot(slotOf(cell));
      assert(slot <= MAX_SLOT);
      cell.key = (cell.key & ~SLOT_MASK) | keyBitsOf(slot);
    }
  }

  // Forgets every URL, keeping the room.
  void clear();

  // Gives the memory of the room back to the kernel while it holds no URL:
  // the room stays, and takes memory again only as URLs fill it. For an index
  // whose room shares a large page with other memory that a caller is about
  // to need more of.
  // REQUIRES: size() == 0
  void giveBackRoom() noexcept {
    assert(size_ == 0);
    storage_.zero();
  }

  // The number of distinct URLs in the index.
  std::size_t size() const { return size_; }

  // For tests: the most cells that a search for a URL in the index reads.
  std::size_t longestProbeForTesting() const;

 private:
  // A cell's key holds its slot plus one in its low SLOT_BITS and, above it, hash bits
  // 16 to 29 of its URL (the tag), which rule out most other URLs without
  // reading their text. A URL's home cell comes from the low bits of the
  // hash: the 16 lowest are kept beside the cell (homes_), and the 17th,
  // which only the largest index uses, is the tag's lowest. A search reads
  // cells alone; only a delete and a resize read the bits beside them.
  struct Cell {
    std::uint32_t key;       // hash bits and slot bits, or EMPTY_KEY
    PageArena::Handle text;  // the slot's text
  };
  static constexpr std::uint32_t SLOT_MASK = (std::uint32_t{1} << SLOT_BITS) - 1;
  // Its slot bits are no slot plus one; the text of an empty cell is never
  // read.
  static constexpr std::uint32_t EMPTY_KEY = 0;
  static constexpr Cell EMPTY_CELL = {EMPTY_KEY, 0};
  // Powers of two; MAX_URLS fit the largest at the load of 4/5.
  static constexpr std::size_t FIRST_SIZE = 1024;
  static constexpr std::size_t MAX_SIZE = std::size_t{1} << (SLOT_BITS - 1);
  static constexpr std::size_t cellsFor(std::size_t urls) { return urls * 5 / 4 + 1; }

  using HomeBits = std::uint16_t;
  static constexpr unsigned HOME_BITS = 16;  // in homes_
  static constexpr unsigned TAG_SHIFT = 16;  // the tag's lowest hash bit
  static_assert(MAX_SIZE <= std::size_t{1} << (HOME_BITS + 1));
  static_assert(TAG_SHIFT == HOME_BITS && SLOT_BITS >= TAG_SHIFT);

  static std::uint32_t slotOf(const Cell& cell) { return (cell.key & SLOT_MASK) - 1; }
  static std::uint32_t keyBitsOf(std::uint32_t slot) { return slot + 1; }

  // The key bits above the slot for `hash`: its tag.
  static std::uint32_t tagOf(Hash hash) { return (hash << (SLOT_BITS - TAG_SHIFT)) & ~SLOT_MASK; }

  // Whether `cell`'s tag is that of `hash`: then its URL is very likely the
  // one hashed, and the text tells for sure.
  static bool sameHashBits(const Cell& cell, Hash hash) {
    return ((cell.key ^ tagOf(hash)) & ~SLOT_MASK) == 0;
  }

  // The low HOME_BITS + 1 bits of the hash of the URL in `cell`, whose
  // bits beside it are `low`: they pick its home in an index of any size.
  // REQUIRES: `cell` is in use
  static std::size_t homeHashOf(const Cell& cell, HomeBits low) {
    return low | static_cast<std::size_t>((cell.key >> SLOT_BITS) & 1) << HOME_BITS;
  }

  // Stores `cell`, whose URL's hash is `hash`, in cell `i`.
  void put(std::size_t i, const Cell& cell, Hash hash) {
    cells_[i] = cell;
    homes_[i] = static_cast<HomeBits>(hash);
  }

  // Whether `cell` holds `url`, whose hash is `hash`.
  bool holds(const Cell& cell, std::string_view url, Hash hash) const {
    return sameHashBits(cell, hash) && arena_.url(cell.text) == url;
  }

  // The linear probe: returns the number of the first cell from `first` on
  // that is empty or for which `stop(cell)` holds.
  // REQUIRES: cell_count_ > 0, first < cell_count_
  template <typename Stop>
  std::size_t probeFrom(std::size_t first, Stop&& stop) const {
    assert(cell_count_ > 0 && first < cell_count_);
    const std::size_t mask = cell_count_ - 1;
    std::size_t i = first;
    while (cells_[i].key != EMPTY_KEY && !stop(cells_[i])) i = (i + 1) & mask;
    return i;
  }

  // The probe from `hash`'s home cell. REQUIRES: cell_count_ > 0
  template <typename Stop>
  std::size_t probe(Hash hash, Stop&& stop) const {
    return probeFrom(hash & (cell_count_ - 1), stop);
  }

  // Returns the number of the cell that holds `url`, or of the empty cell
  // where it would go. REQUIRES: cell_count_ > 0
  std::size_t cellOf(std::string_view url, Hash hash) const;

  // The number of cells an index of `cells` grows to for `urls`.
  // REQUIRES: cellsFor(urls) > cells
  static std::size_t cellCountFor(std::size_t cells, std::size_t urls) {
    const std::size_t needed = std::min(cellsFor(urls), MAX_SIZE);
    std::size_t size = cells == 0 ? FIRST_SIZE : 2 * cells;
    while (size < needed) size *= 2;
    return size;
  }

  // The elements of the storage of `cells` cells and the bits beside them.
  static constexpr std::size_t storageCellsFor(std::size_t cells) {
    static_assert(sizeof(Cell) % sizeof(HomeBits) == 0);
    constexpr std::size_t HOMES_PER_CELL = sizeof(Cell) / sizeof(HomeBits);
    return cells + (cells + HOMES_PER_CELL - 1) / HOMES_PER_CELL;
  }

  // reserve() when the cells must grow.
  void resize(std::size_t urls);

  // Makes `storage` of `size` cells the index's, moving every cell there.
  void moveTo(ZeroedArray<Cell> storage, std::size_t size) noexcept;

  // Empties cell `cell`, keeping every probe sequence unbroken.
  void emptyCell(std::size_t cell);

  SipKey key_;
  const PageArena& arena_;
  // The cells, and after them the bits kept beside each, in one array, so
  // that a large index is one mapping; empty until the first reserve().
  ZeroedArray<Cell> storage_;
  Cell* cells_ = nullptr;       // the first cell_count_ of storage_
  HomeBits* homes_ = nullptr;   // after them: the low hash bits of each cell in use
  std::size_t cell_count_ = 0;  // a power of two, or 0
  std::size_t size_ = 0;        // cells in use
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_URL_INDEX_H_
