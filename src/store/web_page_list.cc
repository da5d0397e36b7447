#include "store/web_page_list.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "store/sort_work.h"

// How the list keeps its promises of time and memory:
//  - A removed page leaves a dead slot behind. Once there are dead slots, a
//    bit for each slot and a Fenwick tree over words of them (LiveBits)
//    count the live ones before a slot, which is the page's position; until
//    then the slot number is the position, and the counts are not even
//    allocated. A remove that finds no memory for the counts packs the
//    slots at once instead, in O(n).
//  - When the slots run out, the live ones are packed to the front, so the
//    packing, O(n), is amortised over at least MAX_PAGES inserts.
//  - The first insert, remove or search after seedAll() indexes the pages
//    seeded, in O(n) (DeferredIndex).
//  - Slots take 8 bytes each, and index cells 10 with the hash bits kept
//    beside them; the index grows with the distinct URLs. Where both are
//    large, they grow together in one mapping, the index first, so that the
//    large page they share is full unless the slots' part in it is empty;
//    the slots may so grow some pages before they must.

namespace webpages {

std::size_t WebPageList::nextSlotCapacity(std::size_t urls) const {
  const std::size_t slots = std::min(slots_.size() + urls, SLOT_CAPACITY);
  return std::min(std::max({slots, 2 * slots_.capacity(), FIRST_SLOTS}), SLOT_CAPACITY);
}

std::int32_t WebPageList::liveAt(std::size_t slot) const {
  return slot < slots_.size() && slots_[slot].text != PageArena::NO_HANDLE;
}

std::int32_t WebPageList::positionOf(std::uint32_t slot) const {
  if (slot == NO_SLOT) return -1;
  return dead_ == 0 ? static_cast<std::int32_t>(slot) : live_.liveBefore(slot);
}

bool WebPageList::reserve(std::int32_t pages) {
  try {
    grow(static_cast<std::size_t>(std::max(pages, 0)));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void WebPageList::growSlotsTo(std::size_t capacity) {
  // Counts in use must cover every slot there is room for.
  LiveBits live;
  if (dead_ > 0) live.resize(capacity);
  slots_.reserve(capacity);
  if (dead_ > 0) live.build([this](std::size_t i) { return liveAt(i); });
  live_ = std::move(live);  // unused counts go until the next remove
}

void WebPageList::growWithIndex(std::size_t urls, std::size_t indexed) {
  std::size_t capacity = nextSlotCapacity(urls);
  std::size_t slot_bytes = capacity * sizeof(PageSlot);
  std::size_t index_bytes = index_.growthBytesFor(indexed);
  if (capacity <= slots_.capacity() || slot_bytes < LARGE_ARRAY_SIZE ||
      index_bytes < LARGE_ARRAY_SIZE) {
    return;
  }
  // A list that keeps growing, where the two would still take small pages
  // alone, goes one step further at once if the two then fill a large page:
  // the index is then moved once rather than twice, and neither takes a page
  // fault per 4 KiB.
  const std::size_t further = std::min(2 * capacity, SLOT_CAPACITY);
  const std::size_t further_indexed = std::min(2 * indexed, UrlIndex::MAX_URLS);
  if (!slots_.empty() && slot_bytes + index_bytes < LARGE_PAGE_SIZE &&
      further * sizeof(PageSlot) + index_.growthBytesFor(further_indexed) >= LARGE_PAGE_SIZE) {
    capacity = further;
    slot_bytes = further * sizeof(PageSlot);
    indexed = further_indexed;
    index_bytes = index_.growthBytesFor(indexed);
  }
  // The counts first: once the room is made, nothing may fail.
  LiveBits live;
  std::pair<char*, char*> room;
  try {
    if (dead_ > 0) live.resize(capacity);
    room = allocateArrays(index_bytes, slot_bytes);
  } catch (const std::bad_alloc&) {
    return;  // each grows on its own, if it can
  }
  index_.reserveIn(indexed, room.first);
  slot_room_.bytes = room.second;
  slot_room_.size = slot_bytes;
  slots_.reserve(capacity);  // takes the room
  assert(slot_room_.bytes == nullptr);
  if (dead_ > 0) live.build([this](std::size_t i) { return liveAt(i); });
  live_ = std::move(live);
}

std::size_t WebPageList::insertAll(const std::string_view* urls, std::size_t count,
                                   AddResult& refusal) {
  for (std::size_t first = 0; first < count; first += GROUP) {
    const std::size_t n = std::min(GROUP, count - first);
    std::array<UrlIndex::Hash, GROUP> hashes{};
    hashGroup(urls + first, n, hashes.data());
    for (std::size_t i = 0; i < n; ++i) {
      const AddResult result = appendHashed(urls[first + i], hashes[i]);
      if (result != AddResult::ADDED) {
        refusal = result;
        return first + i;
      }
    }
  }
  return count;
}

void WebPageList::hashGroup(const std::string_view* urls, std::size_t count,
                            UrlIndex::Hash* hashes) const {
  assert(count <= GROUP);
  index_.hashAll(urls, count, hashes);
  for (std::size_t i = 0; i < count; ++i) index_.prefetch(hashes[i]);
}

void WebPageList::expectMore(std::int32_t pages) {
  if (slots_.empty() || pages <= 0) return;
  arena_.expect(arena_.bytesUsed() / slots_.size() * static_cast<std::size_t>(pages));
}

std::size_t WebPageList::seedAll(const std::string_view* urls, std::size_t count,
                                 AddResult& refusal) {
  if (!trickOn(Trick::DEFERRED_INDEX)) return insertAll(urls, count, refusal);
  // Room made for the whole group at once spares each page the questions
  // appendSlot() asks; where it cannot be made, each page asks them.
  const std::size_t roomed = roomFor(count) ? count : 0;
  for (std::size_t i = 0; i < count; ++i) {
    AddResult result = i < roomed ? storeSlot(urls[i]) : appendSlot(urls[i]);
    if (result == AddResult::NO_MEMORY && deferred_.indexed() != slots_.size()) {
      // The room made in the index, a cell for each page not yet indexed,
      // may be far more than it needs, as copies of one URL share a cell:
      // index them, and ask again for only what the index then lacks.
      indexAll();
      result = appendSlot(urls[i]);
    }
    if (result != AddResult::ADDED) {
      refusal = result;
      return i;
    }
  }
  return count;
}

WebPageList::AddResult WebPageList::appendHashed(std::string_view url, UrlIndex::Hash hash) {
  const AddResult result = appendSlot(url);
  if (result != AddResult::ADDED) return result;
  const std::size_t slot = slots_.size() - 1;
  deferred_.takeIn(slots_.data(), slot);
  slots_[slot].previous_copy =
      index_.set(url, hash, static_cast<std::uint32_t>(slot), slots_[slot].text);
  deferred_.indexedUpTo(slots_.size());
  return result;
}

WebPageList::AddResult WebPageList::appendSlot(std::string_view url) {
  if (count() == MAX_PAGES) return AddResult::FULL;
  assert(url.size() <= MAX_URL_LENGTH);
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
  } catch (const std::bad_alloc&) {
    return AddResult::NO_MEMORY;
  }
  return storeSlot(url);
}

bool WebPageList::roomFor(std::size_t urls) {
  if (urls > static_cast<std::size_t>(MAX_PAGES - count()) ||
      urls > SLOT_CAPACITY - slots_.size()) {
    return false;
  }
  try {
    grow(urls);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

WebPageList::AddResult WebPageList::storeSlot(std::string_view url) {
  assert(url.size() <= MAX_URL_LENGTH && count() < MAX_PAGES);
  assert(slots_.size() < slots_.capacity());
  PageArena::Handle text = PageArena::NO_HANDLE;
  try {
    text = arena_.add(url);
  } catch (const std::bad_alloc&) {
    return AddResult::NO_MEMORY;
  }
  // Cannot fail now: grow() made room.
  const auto slot = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(PageSlot{text, {NO_SLOT}});
  if (dead_ > 0) live_.set(slot, true);
  return AddResult::ADDED;
}

template <typename Search>
void WebPageList::searchInGroups(const std::string_view* urls, std::size_t count, Search&& search) {
  indexAll();
  for (std::size_t first = 0; first < count; first += GROUP) {
    const std::size_t n = std::min(GROUP, count - first);
    std::array<UrlIndex::Hash, GROUP> hashes{};
    hashGroup(urls + first, n, hashes.data());
    std::array<std::size_t, GROUP> cells{};
    index_.startSearches(urls + first, hashes.data(), n, cells.data());
    search(first, n, hashes.data(), cells.data());
  }
}

void WebPageList::removeAll(const std::string_view* urls, std::size_t count) {
  // The searches started only bring each URL's text on its way: the
  // deletes before it move cells, so each starts again from its home.
  searchInGroups(urls, count,
                 [&](std::size_t first, std::size_t n, const UrlIndex::Hash* hashes,
                     const std::size_t* /*cells*/) {
                   for (std::size_t i = 0; i < n; ++i) removeHashed(urls[first + i], hashes[i]);
                 });
}

void WebPageList::removeHashed(std::string_view url, UrlIndex::Hash hash) {
  const std::uint32_t slot = index_.erase(url, hash);
  if (slot == NO_SLOT) return;
  // The copy stored before, if any, is now the one stored last. It takes
  // the room the erased cell left.
  const std::uint32_t previous = slots_[slot].previous_copy;
  if (previous != NO_SLOT) index_.set(url, hash, previous, slots_[previous].text);
  const bool counting = dead_ > 0 || startCounting();
  // The text's space is taken back when the arena is next rebuilt.
  slots_[slot].text = PageArena::NO_HANDLE;
  ++dead_;
  if (counting) {
    live_.set(slot, false);
  } else {
    // No memory for the counts: take the slot out at once, in O(n), and
    // index again now, as the deletes after this one search at once.
    packSlots();
    reindex();
    indexAll();
  }
}

bool WebPageList::startCounting() {
  assert(dead_ == 0);
  try {
    if (live_.size() != slots_.capacity()) live_.resize(slots_.capacity());
  } catch (const std::bad_alloc&) {
    return false;
  }
  live_.build([this](std::size_t i) { return liveAt(i); });
  return true;
}

std::int32_t WebPageList::where(std::string_view url) {
  std::int32_t position = -1;
  whereAll(&url, 1, &position);
  return position;
}

void WebPageList::whereAll(const std::string_view* urls, std::size_t count,
                           std::int32_t* positions) {
  searchInGroups(urls, count,
                 [&](std::size_t first, std::size_t n, const UrlIndex::Hash* hashes,
                     const std::size_t* cells) {
                   for (std::size_t i = 0; i < n; ++i) {
                     positions[first + i] =
                         positionOf(index_.finishSearch(urls[first + i], hashes[i], cells[i]));
                   }
                 });
}

void WebPageList::sort() {
  if (radixSort()) return;
  packSlots();
  if (!slots_.empty()) {
    // stable_sort falls back to an in-place merge when it cannot get a
    // buffer, so this never fails for lack of memory.
    std::stable_sort(slots_.begin(), slots_.end(), [this](const PageSlot& a, const PageSlot& b) {
      return WebPage(arena_.url(a.text)) < WebPage(arena_.url(b.text));
    });
    in_arena_order_ = false;
  }
  reindex();  // even for no pages: the index still counts the slots packed away
}

bool WebPageList::radixSort() {
  const auto pages = static_cast<std::size_t>(count());
  // An index made for the pages seeded but not yet filled may share a large
  // page with the slots (makeRoomTogether()), whole in memory: its part goes
  // back while the sort's arrays take theirs.
  if (index_.size() == 0) index_.giveBackRoom();
  std::optional<SortWork> work;
  try {
    work.emplace(pages);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].text != PageArena::NO_HANDLE) {
      work->add(arena_.url(slots_[i].text), static_cast<std::uint32_t>(i));
    }
  }
  try {
    work->sort(trickOn(Trick::COMMON_PREFIX));
  } catch (const std::bad_alloc&) {
    return false;  // nothing of the list has changed yet
  }
  // A whole index needs no hashing again: each cell names the copy stored
  // last, which a stable sort leaves last among its equals, so it only
  // moves. No memory is taken for the moves: each old slot keeps where it
  // went (moved_to), and the work its text. Pages not yet indexed are
  // indexed in their new order when first needed.
  const bool indexed = deferred_.indexed() == slots_.size();
  for (std::size_t j = 0; j < work->size(); ++j) {
    slots_[work->slotAt(j)].moved_to = static_cast<std::uint32_t>(j);
  }
  if (indexed) index_.renumber([this](std::uint32_t slot) { return slots_[slot].moved_to; });
  work->textsFrom([this](std::uint32_t slot) { return slots_[slot].text; });
  // Copies of a URL now stand side by side, in their old order.
  slots_.resize(pages);
  for (std::size_t j = 0; j < pages; ++j) {
    slots_[j] = PageSlot{work->textAt(j),
                         {work->repeatsAt(j) ? static_cast<std::uint32_t>(j - 1) : NO_SLOT}};
  }
  dead_ = 0;
  in_arena_order_ = false;
  if (indexed) {
    deferred_.indexedUpTo(pages);
  } else {
    reindex();
  }
  return true;
}

void WebPageList::packSlots() {
  std::size_t kept = 0;
  for (const PageSlot& slot : slots_) {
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
  in_arena_order_ = true;
}

void WebPageList::reindex() {
  assert(dead_ == 0);
  deferred_.clear();
}

}  // namespace webpages
