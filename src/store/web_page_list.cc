#include "store/web_page_list.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

#include "store/url_sort.h"

namespace webpages {

bool WebPageList::reserve(std::int32_t pages) {
  try {
    grow(static_cast<std::size_t>(std::max(pages, 0)));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void WebPageList::grow(std::size_t urls) {
  // Room for the slots asked for now, so that push_back never throws; the
  // capacity doubles, up to the most slots there can be. Counts in use must
  // cover every slot there is room for.
  const std::size_t slots = std::min(slots_.size() + urls, SLOT_CAPACITY);
  if (slots > slots_.capacity()) {
    const std::size_t capacity =
        std::min(std::max({slots, 2 * slots_.capacity(), FIRST_SLOTS}), SLOT_CAPACITY);
    FenwickTree live;
    if (dead_ > 0) live.resize(capacity);
    slots_.reserve(capacity);
    if (dead_ > 0) live.build([this](std::size_t i) { return liveAt(i); });
    live_ = std::move(live);  // unused counts go until the next remove
  }
  static_assert(MAX_INDEX_SIZE >= indexSizeFor(static_cast<std::size_t>(MAX_PAGES)));
  const std::size_t needed = std::min(indexSizeFor(distinct_ + urls), MAX_INDEX_SIZE);
  if (needed > index_.size()) {
    std::size_t size = index_.empty() ? FIRST_INDEX_SIZE : 2 * index_.size();
    while (size < needed) size *= 2;
    std::vector<Cell> old(size, EMPTY_CELL);
    old.swap(index_);
    for (const Cell cell : old) {
      if (cell.key == EMPTY_KEY) continue;
      const std::uint32_t slot = cell.key & SLOT_MASK;
      placeCell(hashOf(pageIn(slot).url()), slot);
    }
  }
}

WebPageList::AddResult WebPageList::append(const WebPage& page) {
  return appendHashed(page, hashOf(page.url()));
}

std::size_t WebPageList::insertAll(const std::string_view* urls, std::size_t count,
                                   AddResult& refusal) {
  for (std::size_t first = 0; first < count; first += GROUP) {
    const std::size_t n = std::min(GROUP, count - first);
    std::array<std::uint32_t, GROUP> hashes{};
    hashGroup(urls + first, n, hashes.data());
    prefetchHomes(hashes.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const AddResult result = appendHashed(WebPage(urls[first + i]), hashes[i]);
      if (result != AddResult::ADDED) {
        refusal = result;
        return first + i;
      }
    }
  }
  return count;
}

void WebPageList::hashGroup(const std::string_view* urls, std::size_t count,
                            std::uint32_t* hashes) const {
  assert(count <= GROUP);
  for (std::size_t i = 0; i < count; ++i) hashes[i] = hashOf(urls[i]);
}

void WebPageList::prefetchHomes(const std::uint32_t* hashes, std::size_t count) const {
  if (index_.empty()) return;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = 0; i < count; ++i) __builtin_prefetch(&index_[hashes[i] & mask]);
}

WebPageList::AddResult WebPageList::appendHashed(const WebPage& page, std::uint32_t hash) {
  if (count_ == MAX_PAGES) return AddResult::FULL;
  assert(page.url().size() <= MAX_URL_LENGTH);
  try {
    // Each step leaves a whole list behind, so a failure at any of them
    // leaves the pages as they were.
    grow(1);
    if (slots_.size() == SLOT_CAPACITY) {
      packSlots();
      try {
        rebuildArena();
      } catch (const std::bad_alloc&) {
        // The old arena still holds every live text; only the space of
        // removed ones stays taken.
      }
      reindex();
    }
    Cell& cell = index_[findCell(page, hash)];
    const PageArena::Handle text = arena_.add(page.url());

    const auto slot = static_cast<std::uint32_t>(slots_.size());
    const bool seen = cell.key != EMPTY_KEY;
    slots_.push_back(Slot{text, seen ? cell.key & SLOT_MASK : NO_SLOT});
    if (!seen) ++distinct_;
    cell = cellFor(hash, slot);
    if (dead_ > 0) live_.add(slot, 1);
    ++count_;
    return AddResult::ADDED;
  } catch (const std::bad_alloc&) {
    return AddResult::NO_MEMORY;
  }
}

void WebPageList::remove(std::string_view url) {
  if (index_.empty()) return;
  const std::uint32_t hash = hashOf(url);
  const std::size_t cell = findCell(WebPage(url), hash);
  if (index_[cell].key == EMPTY_KEY) return;

  const std::uint32_t slot = index_[cell].key & SLOT_MASK;
  const std::uint32_t previous = slots_[slot].previous_copy;
  if (previous == NO_SLOT) {
    eraseCell(cell);
    --distinct_;
  } else {
    index_[cell] = cellFor(hash, previous);
  }
  const bool counting = dead_ > 0 || startCounting();
  // The text's space is taken back when the arena is next rebuilt.
  slots_[slot].text = PageArena::NO_HANDLE;
  ++dead_;
  --count_;
  if (counting) {
    live_.add(slot, -1);
  } else {
    // No memory for the counts: take the slot out at once, in O(n).
    packSlots();
    reindex();
  }
}

bool WebPageList::startCounting() {
  try {
    if (live_.size() != slots_.capacity()) live_.resize(slots_.capacity());
  } catch (const std::bad_alloc&) {
    return false;
  }
  live_.build([this](std::size_t i) { return liveAt(i); });
  return true;
}

std::int32_t WebPageList::where(std::string_view url) const {
  if (index_.empty()) return -1;
  return positionOfUrl(url, hashOf(url));
}

void WebPageList::whereAll(const std::string_view* urls, std::size_t count,
                           std::int32_t* positions) const {
  if (index_.empty()) {
    std::fill(positions, positions + count, -1);
    return;
  }
  // Besides its cell, a search in a big list misses the caches for its
  // text; those reads, too, are started for the whole group first.
  for (std::size_t first = 0; first < count; first += GROUP) {
    const std::size_t n = std::min(GROUP, count - first);
    const std::string_view* const group = urls + first;
    std::array<std::uint32_t, GROUP> hashes{};
    hashGroup(group, n, hashes.data());
    prefetchHomes(hashes.data(), n);
    // The text of the first cell whose hash bits match, which is most often
    // the URL's own.
    std::array<PageArena::Handle, GROUP> texts{};
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t hash = hashes[i];
      texts[i] =
          index_[probe(hash, [hash](const Cell& cell) { return sameHashBits(cell, hash); })].text;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (texts[i] != PageArena::NO_HANDLE) arena_.prefetch(texts[i], group[i].size());
    }
    for (std::size_t i = 0; i < n; ++i) {
      positions[first + i] = positionOfUrl(group[i], hashes[i]);
    }
  }
}

void WebPageList::sort() {
  if (radixSort()) return;
  packSlots();
  if (slots_.empty()) return;
  // stable_sort falls back to an in-place merge when it cannot get a
  // buffer, so this never fails for lack of memory.
  std::stable_sort(slots_.begin(), slots_.end(),
                   [this](const Slot& a, const Slot& b) { return textLess(a, b); });
  reindex();
}

bool WebPageList::radixSort() {
  const auto pages = static_cast<std::size_t>(count_);
  std::vector<SortItem> items;
  std::vector<SortItem> spare;
  std::vector<std::uint8_t> repeats;
  std::vector<std::uint32_t> moved_to;
  std::vector<Slot> sorted;
  try {
    items.reserve(pages);
    spare.resize(pages);
    repeats.resize(pages);
    moved_to.resize(slots_.size());
    sorted.resize(pages);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].text == PageArena::NO_HANDLE) continue;
    const std::string_view url = arena_.url(slots_[i].text);
    items.push_back(SortItem{url.data(), static_cast<std::uint32_t>(url.size()),
                             static_cast<std::uint32_t>(i)});
  }
  // Bytes every URL shares (https://, a host) tell nothing.
  std::size_t shared = 0;
  if (!items.empty()) {
    const std::string_view first = items[0].url();
    shared = first.size();
    for (const SortItem& item : items) {
      const std::string_view url = item.url();
      const std::size_t limit = std::min(shared, url.size());
      shared = static_cast<std::size_t>(
          std::mismatch(first.begin(), first.begin() + limit, url.begin()).first - first.begin());
    }
  }
  try {
    sortUrls(items.data(), spare.data(), repeats.data(), items.size(), shared);
  } catch (const std::bad_alloc&) {
    return false;  // nothing of the list has changed yet
  }
  // The index needs no hashing again: each cell names the copy stored
  // last, which a stable sort leaves last among its equals, so it only
  // moves. Copies of a URL now stand side by side, in their old order.
  for (std::size_t j = 0; j < items.size(); ++j) {
    moved_to[items[j].id] = static_cast<std::uint32_t>(j);
    sorted[j] = Slot{slots_[items[j].id].text,
                     repeats[j] != 0 ? static_cast<std::uint32_t>(j - 1) : NO_SLOT};
  }
  for (Cell& cell : index_) {
    if (cell.key != EMPTY_KEY) cell.key = (cell.key & ~SLOT_MASK) | moved_to[cell.key & SLOT_MASK];
  }
  slots_.swap(sorted);
  dead_ = 0;
  return true;
}

std::size_t WebPageList::findCell(const WebPage& page, std::uint32_t hash) const {
  return probe(hash, [&](const Cell& cell) {
    return sameHashBits(cell, hash) && WebPage(arena_.url(cell.text)) == page;
  });
}

std::size_t WebPageList::longestProbeForTesting() const {
  const std::size_t mask = index_.size() - 1;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < index_.size(); ++i) {
    if (index_[i].key == EMPTY_KEY) continue;
    const std::size_t home = hashOf(arena_.url(index_[i].text)) & mask;
    longest = std::max(longest, ((i - home) & mask) + 1);
  }
  return longest;
}

void WebPageList::placeCell(std::uint32_t hash, std::uint32_t slot) {
  index_[probe(hash, [](const Cell& /*cell*/) { return false; })] = cellFor(hash, slot);
}

void WebPageList::eraseCell(std::size_t cell) {
  const std::size_t mask = index_.size() - 1;
  // Backward-shift deletion: pull later cells of the run into the hole
  // unless their home cell lies after the hole. Cells do not keep the hash
  // bits that pick the home, so those come from the text again; runs are
  // short at the index's load.
  std::size_t hole = cell;
  for (std::size_t next = (hole + 1) & mask; index_[next].key != EMPTY_KEY;
       next = (next + 1) & mask) {
    const std::size_t home = hashOf(arena_.url(index_[next].text)) & mask;
    const bool home_after_hole =
        hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!home_after_hole) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = EMPTY_CELL;
}

void WebPageList::packSlots() {
  std::size_t kept = 0;
  for (const Slot& slot : slots_) {
    if (slot.text != PageArena::NO_HANDLE) slots_[kept++] = slot;
  }
  slots_.resize(kept);
  dead_ = 0;
}

void WebPageList::rebuildArena() {
  assert(dead_ == 0);
  PageArena fresh;
  std::vector<PageArena::Handle> texts(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) texts[i] = fresh.add(arena_.url(slots_[i].text));
  for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].text = texts[i];
  arena_ = std::move(fresh);
}

void WebPageList::reindex() {
  reindex([this](std::size_t i) { return hashOf(arena_.url(slots_[i].text)); });
}

template <typename HashOfSlot>
void WebPageList::reindex(HashOfSlot&& hash_of_slot) {
  assert(dead_ == 0 && slots_.size() == static_cast<std::size_t>(count_));
  std::fill(index_.begin(), index_.end(), EMPTY_CELL);
  distinct_ = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::uint32_t hash = hash_of_slot(i);
    Cell& cell = index_[findCell(WebPage(arena_.url(slots_[i].text)), hash)];
    const bool seen = cell.key != EMPTY_KEY;
    slots_[i].previous_copy = seen ? cell.key & SLOT_MASK : NO_SLOT;
    if (!seen) ++distinct_;
    cell = cellFor(hash, static_cast<std::uint32_t>(i));
  }
}

}  // namespace webpages
