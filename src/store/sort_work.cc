/*
 * Collects one sort item per page, tracking as it goes how many leading bytes all the texts share,
 * then hands the items and two work arrays to sortUrls, which can skip those bytes.
 */
#include "store/sort_work.h"

#include <algorithm>
#include <cassert>

namespace webpages {

SortWork::SortWork(std::size_t pages) {
  const std::size_t item_bytes = pages * sizeof(SortItem);
  if (item_bytes >= LARGE_ARRAY_SIZE) {
    const auto [first, second] = allocateArrays(item_bytes, item_bytes);
    items_room_.bytes = first;
    items_room_.size = item_bytes;
    spare_room_.bytes = second;
    spare_room_.size = item_bytes;
  }
  // items_ grows with each add(), while spare_ takes its full size now and so gives add() its
  // limit.
  items_.reserve(pages);
  spare_.resize(pages);
  repeats_.resize(pages);
}

void SortWork::add(std::string_view url, std::uint32_t slot) {
  assert(items_.size() < spare_.size());
  // Bytes every URL shares (https://, a host) tell nothing; they are
  // measured while each text is read for its item.
  if (items_.empty()) {
    first_ = url;
    shared_ = url.size();
  }
  const std::size_t limit = std::min(shared_, url.size());
  // After "abcx", adding "abcyz" compares 4 bytes and lowers shared_ from 4 to 3.
  shared_ = static_cast<std::size_t>(
      std::mismatch(first_.begin(), first_.begin() + limit, url.begin()).first - first_.begin());
  items_.push_back(SortItem{url.data(), static_cast<std::uint32_t>(url.size()), slot});
}

void SortWork::sort(bool skip_shared) {
  sortUrls(items_.data(), spare_.data(), repeats_.data(), items_.size(), skip_shared ? shared_ : 0);
}

}  // namespace webpages
