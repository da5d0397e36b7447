#include "store/page_arena.h"

#include <cassert>

namespace webpages {

PageArena::Handle PageArena::add(std::string_view url, std::uint32_t slot) {
  assert(url.size() <= MAX_URL_LENGTH);
  // Records start on 4-byte boundaries, so no handle ends in 0xFFFF and none
  // equals kNoHandle.
  const std::size_t size = (kHeaderSize + url.size() + 3) & ~std::size_t{3};
  if (size > kBlockSize - used_in_last_) {
    assert(blocks_.size() < (std::size_t{1} << (32 - kBlockBits)));
    // Reserving first means push_back cannot throw after the allocation.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    used_in_last_ = 0;
  }
  const auto handle =
      static_cast<Handle>(((blocks_.size() - 1) << kBlockBits) | used_in_last_);
  char* record = at(handle);
  const auto length = static_cast<std::uint16_t>(url.size());
  std::memcpy(record, &slot, sizeof slot);
  std::memcpy(record + sizeof slot, &length, sizeof length);
  if (!url.empty()) std::memcpy(record + kHeaderSize, url.data(), url.size());
  used_in_last_ += size;
  bytes_used_ += size;
  return handle;
}

}  // namespace webpages
