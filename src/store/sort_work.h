// The work of sorting the page list's texts.
#ifndef WEBPAGES_STORE_SORT_WORK_H_
#define WEBPAGES_STORE_SORT_WORK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "posix/large_array.h"
#include "store/page_arena.h"
#include "store/url_sort.h"

namespace webpages {

// The arrays that sortUrls() works in, for a list's pages: an item for the
// text of each page, the room the sort writes over, and the mark of each
// text that repeats the one before it in order. The two arrays of items,
// written whole at once, share large pages.
//  1. Until sort(), items hold the slot each page came from; after, and
//     once textsFrom() has run, the handle of each page's text.
class SortWork {
 public:
  // Room for `pages` items. Throws std::bad_alloc.
  explicit SortWork(std::size_t pages);

  // An item for the page in `slot`, whose text is `url`, after those added.
  // Notes the bytes that every text added so far begins with.
  // REQUIRES: fewer than `pages` items added
  void add(std::string_view url, std::uint32_t slot);

  // Sorts the items added, skipping the bytes they all share when
  // `skip_shared`. Throws std::bad_alloc, the items then in some order.
  void sort(bool skip_shared);

  std::size_t size() const { return items_.size(); }
  // After sort(): the slot of the page that comes `j`-th.
  std::uint32_t slotAt(std::size_t j) const { return items_[j].id; }
  // After sort(): whether the `j`-th text is equal to the one before it.
  bool repeatsAt(std::size_t j) const { return repeats_[j] != 0; }

  // After sort(): puts each page's text handle, `text_of(slot)`, in its
  // item's place (1), as the caller is about to write over the slots.
  template <typename TextOf>
  void textsFrom(TextOf&& text_of) {
    for (SortItem& item : items_) item.id = text_of(item.id);
  }
  // After textsFrom(): the handle of the text that comes `j`-th.
  PageArena::Handle textAt(std::size_t j) const { return items_[j].id; }

 private:
  ArrayRoom items_room_;
  ArrayRoom spare_room_;
  std::vector<SortItem, LargeArrayAllocator<SortItem>> items_{
      LargeArrayAllocator<SortItem>(&items_room_)};
  std::vector<SortItem, LargeArrayAllocator<SortItem>> spare_{
      LargeArrayAllocator<SortItem>(&spare_room_)};
  std::vector<std::uint8_t, LargeArrayAllocator<std::uint8_t>> repeats_;
  std::string_view first_;  // the first text added
  std::size_t shared_ = 0;  // the bytes every text added begins with
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_SORT_WORK_H_
