// A page of the list where it stands in arrival order.
#ifndef WEBPAGES_STORE_PAGE_SLOT_H_
#define WEBPAGES_STORE_PAGE_SLOT_H_

#include <cstdint>

#include "store/page_arena.h"
#include "store/url_index.h"

namespace webpages {

struct PageSlot {
  PageArena::Handle text;  // PageArena::NO_HANDLE in a dead slot
  union {
    std::uint32_t previous_copy;  // the slot of the copy stored before, or UrlIndex::NO_SLOT
    std::uint32_t moved_to;       // while the list is sorted: the slot it goes to
  };
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_PAGE_SLOT_H_
