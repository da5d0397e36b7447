// Compact storage for the texts of the page list's records.
#ifndef WEBPAGES_STORE_PAGE_ARENA_H_
#define WEBPAGES_STORE_PAGE_ARENA_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "posix/large_array.h"
#include "posix/raw_bytes.h"
#include "store/limits.h"

namespace webpages {

// Keeps URL texts packed in 64 KiB blocks and names them by 32-bit
// handles; a short list takes little memory, a long one few page faults
// (page_arena.cc says how).
//  1. Nothing is freed before the whole arena goes.
//  2. Texts never move: handles and the views url() returns stay valid as
//     long as the arena.
class PageArena {
 public:
  using Handle = std::uint32_t;
  // No text has this handle.
  static constexpr Handle NO_HANDLE = UINT32_MAX;

  PageArena() = default;
  PageArena(PageArena&&) = default;
  PageArena& operator=(PageArena&&) = default;

  // Stores a copy of `url` and returns its handle. Throws std::bad_alloc,
  // leaving the arena as it was.
  // REQUIRES: url.size() <= MAX_URL_LENGTH
  Handle add(std::string_view url);

  // Takes the hint that about `bytes` more of texts and their lengths are
  // coming: the blocks after the ones in use are then cut from the pieces
  // such texts fill more than half of, and only then do the small blocks
  // left (of SMALL_BLOCKS) come, so that they take what is left over and a
  // right hint leaves no piece mostly empty. Nothing is allocated now.
  void expect(std::size_t bytes);

  std::string_view url(Handle handle) const {
    const char* record = blocks_[handle >> BLOCK_BITS] + (handle & (BLOCK_SIZE - 1));
    std::uint16_t length = 0;
    std::memcpy(&length, record, sizeof length);
    return std::string_view(record + sizeof length, length);
  }

  // Starts bringing into the caches the byte where the record of `handle`
  // begins and the one where it would end if its text had `size` bytes, so
  // that their cache lines are on their way before a comparison needs them.
  // The second may lie past the record; a prefetch reads nothing.
  void prefetch(Handle handle, std::size_t size) const {
    const char* const block = blocks_[handle >> BLOCK_BITS];
    const std::size_t start = handle & (BLOCK_SIZE - 1);
    __builtin_prefetch(block + start);
    __builtin_prefetch(block + std::min(start + sizeof(std::uint16_t) + size, BLOCK_SIZE) - 1);
  }

  // The bytes taken by texts and their lengths.
  std::size_t bytesUsed() const { return bytes_used_; }

 private:
  static constexpr std::size_t BLOCK_BITS = 16;
  static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << BLOCK_BITS;
  static_assert(MAX_URL_LENGTH <= UINT16_MAX);
  // A record never starts at the last byte of a block, so no handle is
  // NO_HANDLE.
  static_assert(sizeof(std::uint16_t) + MAX_URL_LENGTH <= BLOCK_SIZE);

  static constexpr std::size_t SMALL_BLOCKS = 16;
  static constexpr std::size_t BLOCKS_PER_PIECE = LARGE_PAGE_SIZE / BLOCK_SIZE;
  static_assert(LARGE_PAGE_SIZE % BLOCK_SIZE == 0);

  // Makes a new block the last one: a small block where no piece can be
  // had. Throws std::bad_alloc, leaving the arena as it was.
  void addBlock();

  // Makes a new small block the last one. Throws std::bad_alloc, leaving
  // the arena as it was.
  // REQUIRES: blocks_.size() < blocks_.capacity()
  void addSmallBlock();

  // Blocks are not zeroed, as every byte used is written first.
  std::vector<char*> blocks_;              // where each block starts, in small_ or pieces_
  std::vector<RawBytes> small_;            // blocks allocated one by one
  std::vector<LargeBytes> pieces_;         // the others, BLOCKS_PER_PIECE a piece
  std::size_t cut_from_last_piece_ = 0;    // blocks of the newest piece in use
  std::size_t pieces_first_ = 0;           // pieces to have before a small block
  std::size_t used_in_last_ = BLOCK_SIZE;  // bytes taken in the newest block
  std::size_t bytes_used_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_STORE_PAGE_ARENA_H_
