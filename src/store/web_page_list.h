// The page list: every page of the run, in order of arrival.
#ifndef WEBPAGES_STORE_WEB_PAGE_LIST_H_
#define WEBPAGES_STORE_WEB_PAGE_LIST_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/fenwick_tree.h"
#include "store/limits.h"
#include "store/web_page.h"

namespace webpages {

// A list of at most MAX_PAGES pages that owns its pages. Positions count
// from 0 in list order; -1 means "not in the list". The same URL may be
// stored any number of times.
//
// Every operation but sort() costs O(log MAX_PAGES) on average, whatever the
// list holds: a hash index maps each URL to its last-stored copy, each copy
// links to the copy stored before it, and a Fenwick tree over the arrival
// slots counts the live pages before a slot, which is its position.
// Removed pages leave a dead slot behind until the slots run out; then the
// live ones are packed to the front, which is amortised over the inserts.
//
// Nothing is allocated until the first page arrives; the list's fixed parts
// are then allocated once and never grow.
class WebPageList {
 public:
  enum class AddResult {
    kAdded,
    kFull,      // the list already holds MAX_PAGES pages; nothing changed
    kNoMemory,  // no memory was left for the page; nothing changed
  };

  WebPageList() = default;
  WebPageList(const WebPageList&) = delete;
  WebPageList& operator=(const WebPageList&) = delete;

  // Stores a new page for `url` after the last one.
  AddResult insert(std::string_view url);

  // Stores `page` after the last one, taking ownership of it.
  AddResult append(WebPage page);

  // Deletes the copy of `url` that where() reports, the one stored last.
  // The pages after it move up one position. Does nothing when `url` is not
  // in the list.
  void remove(std::string_view url);

  // Returns false if `url` is not in the list.
  bool member(std::string_view url) const { return where(url) >= 0; }

  // Returns the position of the copy of `url` stored last, or -1 when `url`
  // is not in the list.
  std::int32_t where(std::string_view url) const;

  // Orders the pages by their URLs (see WebPage::operator<). Equal URLs keep
  // their relative order. O(n log n).
  void sort();

  // Writes "\n\n", each page's line in order, then the total line, to `out`,
  // any type with write(std::string_view).
  template <typename Writer>
  void printAll(Writer& out) const;

  // Calls `visit(const WebPage&)` for each page in list order.
  template <typename Visitor>
  void forEach(Visitor&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.live) visit(slot.page);
    }
  }

  std::int32_t count() const { return count_; }

 private:
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;
  // Removed pages use up slots until compaction; twice the capacity makes
  // compaction happen at most once per MAX_PAGES inserts.
  static constexpr std::size_t kSlotCapacity = 2 * static_cast<std::size_t>(MAX_PAGES);
  // A power of two; at most MAX_PAGES distinct URLs keep the load under 0.4.
  static constexpr std::size_t kIndexCapacity = std::size_t{1} << 18;
  static_assert(kIndexCapacity >= 2 * static_cast<std::size_t>(MAX_PAGES));

  struct Slot {
    WebPage page;
    std::uint32_t previous_copy;  // slot of the copy of this URL stored before, or kNoSlot
    bool live;
  };

  // One cell of the open-addressing hash index of distinct URLs.
  struct IndexEntry {
    std::uint32_t hash;
    std::uint32_t slot;  // the URL's last-stored copy, or kNoSlot for an empty cell
  };

  static std::uint32_t hashOf(std::string_view url);

  // Allocates the fixed parts on first use. Throws std::bad_alloc, leaving
  // the list unchanged.
  void allocate();

  // Returns the index cell that holds `url`, or the empty cell where it
  // would go. REQUIRES: the index is allocated.
  std::size_t findCell(std::string_view url, std::uint32_t hash) const;

  // Empties index cell `cell`, keeping every probe sequence unbroken.
  void eraseCell(std::size_t cell);

  // Moves the live slots to the front, in order, dropping the dead ones.
  // The index is stale until reindex().
  void compact();

  // Rebuilds the index, the copy links and the counts from slots_, all of
  // which must be live.
  void reindex();

  std::vector<Slot> slots_;        // in list order; reserved to kSlotCapacity
  FenwickTree live_;               // 1 for each live slot
  std::vector<IndexEntry> index_;  // kIndexCapacity cells once allocated
  std::int32_t count_ = 0;
};

template <typename Writer>
void WebPageList::printAll(Writer& out) const {
  out.write("\n\n");
  forEach([&out](const WebPage& page) { page.print(out); });
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, count_);
  out.write("\n Total:  ");
  out.write(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
  out.write(" pages \n");
}

}  // namespace webpages

#endif  // WEBPAGES_STORE_WEB_PAGE_LIST_H_
