// Compact storage for the page list's records.
#ifndef WEBPAGES_STORE_PAGE_ARENA_H_
#define WEBPAGES_STORE_PAGE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "store/limits.h"

namespace webpages {

// Keeps page records, each a URL text and the number of the list slot that
// refers to it, packed in 64 KiB blocks and named by 32-bit handles. A
// record takes its text and 8 bytes at most; nothing is freed before the
// whole arena goes. Records never move, so handles stay valid.
class PageArena {
 public:
  using Handle = std::uint32_t;
  // No record has this handle.
  static constexpr Handle kNoHandle = UINT32_MAX;

  PageArena() = default;
  PageArena(PageArena&&) = default;
  PageArena& operator=(PageArena&&) = default;

  // Stores a record of `url` for `slot` and returns its handle. Throws
  // std::bad_alloc, leaving the arena as it was.
  // REQUIRES: url.size() <= MAX_URL_LENGTH
  Handle add(std::string_view url, std::uint32_t slot);

  std::string_view url(Handle handle) const {
    const char* record = at(handle);
    std::uint16_t length;
    std::memcpy(&length, record + sizeof(std::uint32_t), sizeof length);
    return std::string_view(record + kHeaderSize, length);
  }

  std::uint32_t slot(Handle handle) const {
    std::uint32_t slot;
    std::memcpy(&slot, at(handle), sizeof slot);
    return slot;
  }

  void setSlot(Handle handle, std::uint32_t slot) {
    std::memcpy(at(handle), &slot, sizeof slot);
  }

  // The bytes that records take up, headers and padding included.
  std::size_t bytesUsed() const { return bytes_used_; }

 private:
  static constexpr std::size_t kBlockBits = 16;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  // The slot number, then the text length.
  static constexpr std::size_t kHeaderSize = sizeof(std::uint32_t) + sizeof(std::uint16_t);
  static_assert(MAX_URL_LENGTH <= UINT16_MAX);
  static_assert(kHeaderSize + MAX_URL_LENGTH + 3 <= kBlockSize);

  char* at(Handle handle) const {
    return blocks_[handle >> kBlockBits].get() + (handle & (kBlockSize - 1));
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_in_last_ = kBlockSize;  // bytes taken in the newest block
  std::size_t bytes_used_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_PAGE_ARENA_H_
