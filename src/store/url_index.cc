#include "store/url_index.h"

// Open addressing with linear probes under the keyed SipHash-1-3. The load
// stays at 4/5 or under, as a smaller index keeps more of itself in the
// caches, which pays more than short probes do. A cell takes 8 bytes, and
// 2 more beside it keep the hash bits that pick its home, so that closing
// a gap or growing the index never reads a text to hash it again. An empty
// cell is zero bytes, so that a large index made ahead takes memory only as
// it is filled (ZeroedArray).

#include <algorithm>
#include <array>
#include <utility>

namespace webpages {

std::size_t UrlIndex::cellOf(std::string_view url, Hash hash) const {
  return probe(hash, [&](const Cell& cell) { return holds(cell, url, hash); });
}

void UrlIndex::hashAll(const std::string_view* urls, std::size_t count, Hash* hashes) const {
  constexpr std::size_t AT_ONCE = 32;
  // The 64-bit hashes land here, 32 at a time and without heap memory, before being cut to their
  // low 32 bits. A count of 70 goes as 32, 32 and 6.
  std::array<std::uint64_t, AT_ONCE> full{};
  for (std::size_t first = 0; first < count; first += AT_ONCE) {
    const std::size_t n = std::min(AT_ONCE, count - first);
    sipHash13All(key_, urls + first, n, full.data());
    for (std::size_t i = 0; i < n; ++i) hashes[first + i] = static_cast<Hash>(full[i]);
  }
}

std::uint32_t UrlIndex::find(std::string_view url, Hash hash) const {
  // The home cell is where every search may start.
  return cell_count_ == 0 ? NO_SLOT : finishSearch(url, hash, hash & (cell_count_ - 1));
}

std::uint32_t UrlIndex::set(std::string_view url, Hash hash, std::uint32_t slot,
                            PageArena::Handle text) {
  assert(slot <= MAX_SLOT && arena_.url(text) == url);
  // A URL already present reuses its cell and needs no room. For a new one the bound keeps an
  // empty cell: 1024 cells take up to 819 URLs, as 819 * 5 / 4 + 1 is 1024.
  assert(cellsFor(size_ + 1) <= cell_count_ || find(url, hash) != NO_SLOT);
  const std::size_t i = cellOf(url, hash);
  // Read before put() overwrites the cell; an empty key has no slot to decode.
  const std::uint32_t before = cells_[i].key == EMPTY_KEY ? NO_SLOT : slotOf(cells_[i]);
  if (before == NO_SLOT) ++size_;
  put(i, Cell{tagOf(hash) | keyBitsOf(slot), text}, hash);
  return before;
}

std::uint32_t UrlIndex::erase(std::string_view url, Hash hash) {
  if (cell_count_ == 0) return NO_SLOT;
  const std::size_t cell = cellOf(url, hash);
  if (cells_[cell].key == EMPTY_KEY) return NO_SLOT;
  const std::uint32_t slot = slotOf(cells_[cell]);
  emptyCell(cell);
  --size_;
  return slot;
}

void UrlIndex::emptyCell(std::size_t cell) {
  const std::size_t mask = cell_count_ - 1;
  // Backward-shift deletion: pull later cells of the run into the hole
  // unless their home cell lies after the hole. The bits kept beside each
  // cell give its home, so no text is read.
  std::size_t hole = cell;
  for (std::size_t next = (hole + 1) & mask; cells_[next].key != EMPTY_KEY;
       next = (next + 1) & mask) {
    const std::size_t home = homeHashOf(cells_[next], homes_[next]) & mask;
    // Whether home lies in (hole, next], going round the end. With hole 5 and next 7, a cell with
    // home 6 stays, as a probe from 6 never crosses the hole; one with home 5 moves. With 1024
    // cells, hole 1023 and next 0, a cell with home 1023 moves too.
    const bool home_after_hole =
        hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!home_after_hole) {
      cells_[hole] = cells_[next];
      homes_[hole] = homes_[next];
      hole = next;
    }
  }
  // The home bits beside it can stay stale, as they are read only for cells in use.
  cells_[hole] = EMPTY_CELL;
}

void UrlIndex::resize(std::size_t urls) {
  static_assert(cellsFor(MAX_URLS) <= MAX_SIZE);
  assert(std::min(cellsFor(urls), MAX_SIZE) > cell_count_);
  const std::size_t size = cellCountFor(cell_count_, urls);
  moveTo(ZeroedArray<Cell>(storageCellsFor(size)), size);
}

void UrlIndex::reserveIn(std::size_t urls, char* storage) noexcept {
  assert(mustGrowFor(urls));
  const std::size_t size = cellCountFor(cell_count_, urls);
  moveTo(ZeroedArray<Cell>(reinterpret_cast<Cell*>(storage), storageCellsFor(size)), size);
}

void UrlIndex::moveTo(ZeroedArray<Cell> storage, std::size_t size) noexcept {
  Cell* const cells = storage.begin();
  auto* const homes = reinterpret_cast<HomeBits*>(cells + size);
  // The bits each cell keeps pick its new home; no text is read.
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < cell_count_; ++i) {
    if (cells_[i].key == EMPTY_KEY) continue;
    std::size_t to = homeHashOf(cells_[i], homes_[i]) & mask;
    while (cells[to].key != EMPTY_KEY) to = (to + 1) & mask;
    cells[to] = cells_[i];
    homes[to] = homes_[i];
  }
  storage_ = std::move(storage);
  cells_ = cells;
  homes_ = homes;
  cell_count_ = size;
}

void UrlIndex::startSearches(const std::string_view* urls, const Hash* hashes, std::size_t count,
                             std::size_t* cells) const {
  if (cell_count_ == 0) {
    // Only a placeholder: finishSearch() answers NO_SLOT before it looks at the cell.
    std::fill(cells, cells + count, 0);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Hash hash = hashes[i];
    // Stops at a matching tag without reading text, so the cell may hold another URL. No earlier
    // cell can hold this one, since its tag would have matched, so finishSearch() can go on from
    // here.
    cells[i] = probe(hash, [hash](const Cell& cell) { return sameHashBits(cell, hash); });
    const Cell& cell = cells_[cells[i]];
    if (cell.key != EMPTY_KEY && trickOn(Trick::SEARCH_PREFETCH)) {
      arena_.prefetch(cell.text, urls[i].size());
    }
  }
}

void UrlIndex::clear() {
  if (size_ == 0) return;  // every cell is empty already
  std::fill(cells_, cells_ + cell_count_, EMPTY_CELL);
  size_ = 0;
}

std::size_t UrlIndex::longestProbeForTesting() const {
  const std::size_t mask = cell_count_ - 1;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < cell_count_; ++i) {
    if (cells_[i].key == EMPTY_KEY) continue;
    // Hashed afresh from the text, so wrong home bits show up as long probes.
    const std::size_t home = hashOf(arena_.url(cells_[i].text)) & mask;
    // The mask handles a wrap: with 1024 cells, home 1023 and i 0 give a distance of 1, so 2 cells
    // read.
    longest = std::max(longest, ((i - home) & mask) + 1);
  }
  return longest;
}

}  // namespace webpages
