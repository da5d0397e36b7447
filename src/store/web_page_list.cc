#include "store/web_page_list.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <new>
#include <utility>

namespace webpages {

std::uint32_t WebPageList::hashOf(std::string_view url) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(url));
}

void WebPageList::allocate() {
  if (!index_.empty()) return;
  std::vector<Slot> slots;
  slots.reserve(kSlotCapacity);
  FenwickTree live;
  live.resize(kSlotCapacity);
  std::vector<IndexEntry> index(kIndexCapacity, IndexEntry{0, kNoSlot});
  // Nothing below can fail, so the list changes all at once or not at all.
  slots_ = std::move(slots);
  live_ = std::move(live);
  index_ = std::move(index);
}

WebPageList::AddResult WebPageList::insert(std::string_view url) {
  if (count_ == MAX_PAGES) return AddResult::kFull;
  try {
    return append(WebPage(url));
  } catch (const std::bad_alloc&) {
    return AddResult::kNoMemory;
  }
}

WebPageList::AddResult WebPageList::append(WebPage page) {
  if (count_ == MAX_PAGES) return AddResult::kFull;
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    return AddResult::kNoMemory;
  }
  if (slots_.size() == kSlotCapacity) {
    compact();
    reindex();
  }

  const std::uint32_t hash = hashOf(page.url());
  IndexEntry& entry = index_[findCell(page.url(), hash)];
  const auto slot = static_cast<std::uint32_t>(slots_.size());
  // Within the reserved capacity, so this neither reallocates nor throws.
  slots_.push_back(Slot{std::move(page), entry.slot, true});
  entry = IndexEntry{hash, slot};
  live_.add(slot, 1);
  ++count_;
  return AddResult::kAdded;
}

void WebPageList::remove(std::string_view url) {
  if (index_.empty()) return;
  const std::size_t cell = findCell(url, hashOf(url));
  const std::uint32_t slot_index = index_[cell].slot;
  if (slot_index == kNoSlot) return;

  Slot& slot = slots_[slot_index];
  if (slot.previous_copy == kNoSlot) {
    eraseCell(cell);
  } else {
    index_[cell].slot = slot.previous_copy;
  }
  slot.live = false;
  slot.page = WebPage();  // frees the text now; the dead slot waits for compaction
  live_.add(slot_index, -1);
  --count_;
}

std::int32_t WebPageList::where(std::string_view url) const {
  if (index_.empty()) return -1;
  const std::uint32_t slot = index_[findCell(url, hashOf(url))].slot;
  if (slot == kNoSlot) return -1;
  return live_.sumBefore(slot);
}

void WebPageList::sort() {
  if (index_.empty()) return;
  compact();
  // stable_sort falls back to an in-place merge when it cannot get a
  // buffer, so sorting never fails for lack of memory.
  std::stable_sort(slots_.begin(), slots_.end(),
                   [](const Slot& a, const Slot& b) { return a.page < b.page; });
  reindex();
}

std::size_t WebPageList::findCell(std::string_view url, std::uint32_t hash) const {
  assert(!index_.empty());
  const std::size_t mask = index_.size() - 1;
  for (std::size_t cell = hash & mask;; cell = (cell + 1) & mask) {
    const IndexEntry& entry = index_[cell];
    if (entry.slot == kNoSlot) return cell;
    if (entry.hash == hash && slots_[entry.slot].page.url() == url) return cell;
  }
}

void WebPageList::eraseCell(std::size_t cell) {
  const std::size_t mask = index_.size() - 1;
  // Backward-shift deletion: pull later entries of the run into the hole
  // when the hole lies between their home cell and their cell.
  std::size_t hole = cell;
  for (std::size_t next = (hole + 1) & mask; index_[next].slot != kNoSlot;
       next = (next + 1) & mask) {
    const std::size_t home = index_[next].hash & mask;
    const bool home_after_hole =
        hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!home_after_hole) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = IndexEntry{0, kNoSlot};
}

void WebPageList::compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].live) continue;
    if (kept != i) slots_[kept] = std::move(slots_[i]);
    ++kept;
  }
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(kept), slots_.end());
}

void WebPageList::reindex() {
  assert(slots_.size() == static_cast<std::size_t>(count_));
  std::fill(index_.begin(), index_.end(), IndexEntry{0, kNoSlot});
  live_.fillOnes(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::uint32_t hash = hashOf(slots_[i].page.url());
    IndexEntry& entry = index_[findCell(slots_[i].page.url(), hash)];
    slots_[i].previous_copy = entry.slot;
    entry = IndexEntry{hash, static_cast<std::uint32_t>(i)};
  }
}

}  // namespace webpages
