#include "store/page_arena.h"

#include <cassert>
#include <new>

namespace webpages {

PageArena::Handle PageArena::add(std::string_view url) {
  assert(url.size() <= MAX_URL_LENGTH);
  const auto length = static_cast<std::uint16_t>(url.size());
  const std::size_t size = sizeof length + url.size();
  if (size > BLOCK_SIZE - used_in_last_) {
    assert(blocks_.size() < (std::size_t{1} << (32 - BLOCK_BITS)));
    // Reserving first means push_back cannot throw after the allocation.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
    // Its pages fault in as texts come: mapping them ahead gained nothing
    // measurable in seeding, and cost a run that keeps a few pages.
    blocks_.push_back(rawBytes(BLOCK_SIZE));
    used_in_last_ = 0;
  }
  const auto handle = static_cast<Handle>(((blocks_.size() - 1) << BLOCK_BITS) | used_in_last_);
  char* record = blocks_.back().get() + used_in_last_;
  std::memcpy(record, &length, sizeof length);
  if (!url.empty()) std::memcpy(record + sizeof length, url.data(), url.size());
  used_in_last_ += size;
  bytes_used_ += size;
  return handle;
}

}  // namespace webpages
