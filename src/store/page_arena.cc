#include "store/page_arena.h"

// Each text follows a 2-byte length in its block. SMALL_BLOCKS blocks are
// allocated one by one, so that a short list takes little memory; the
// others are cut from pieces of LARGE_PAGE_SIZE, which the kernel may map
// in large pages, as a long list fills them: that takes a page fault per
// 2 MiB instead of one per 4 KiB, and the faults were most of what seeding
// cost the kernel. The small blocks come first, unless the arena is told
// how many bytes of texts are coming (expect()): then the pieces they fill
// come next, and the small blocks take what is left. Where a piece cannot
// be had, a small block is taken instead, so that memory too short for a
// piece still holds the texts that fit.

#include <cassert>
#include <new>
#include <utility>

namespace webpages {

PageArena::Handle PageArena::add(std::string_view url) {
  assert(url.size() <= MAX_URL_LENGTH);
  const auto length = static_cast<std::uint16_t>(url.size());
  const std::size_t size = sizeof length + url.size();
  if (size > BLOCK_SIZE - used_in_last_) {
    addBlock();
    used_in_last_ = 0;
  }
  const auto handle = static_cast<Handle>(((blocks_.size() - 1) << BLOCK_BITS) | used_in_last_);
  char* record = blocks_.back() + used_in_last_;
  std::memcpy(record, &length, sizeof length);
  if (!url.empty()) std::memcpy(record + sizeof length, url.data(), url.size());
  used_in_last_ += size;
  bytes_used_ += size;
  return handle;
}

void PageArena::expect(std::size_t bytes) {
  // A rest of more than the small blocks hold takes a piece of its own: it
  // then fills more than half of it.
  const bool rest_fills_a_piece = bytes % LARGE_PAGE_SIZE > SMALL_BLOCKS * BLOCK_SIZE;
  pieces_first_ = pieces_.size() + bytes / LARGE_PAGE_SIZE + (rest_fills_a_piece ? 1 : 0);
}

void PageArena::addBlock() {
  assert(blocks_.size() < (std::size_t{1} << (32 - BLOCK_BITS)));
  // Reserving first means push_back cannot throw after the allocation.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
  const bool newest_piece_full = pieces_.empty() || cut_from_last_piece_ == BLOCKS_PER_PIECE;
  if (newest_piece_full) {
    if (pieces_.size() >= pieces_first_ && small_.size() < SMALL_BLOCKS) {
      addSmallBlock();
      return;
    }
    if (pieces_.size() == pieces_.capacity()) pieces_.reserve(2 * pieces_.size() + 4);
    LargeBytes piece;
    try {
      piece = largePage();
    } catch (const std::bad_alloc&) {
      // Memory too short for a piece may still hold a small block, and
      // the texts that fit in it.
      addSmallBlock();
      return;
    }
    pieces_.push_back(std::move(piece));
    cut_from_last_piece_ = 0;
  }
  blocks_.push_back(pieces_.back().get() + cut_from_last_piece_++ * BLOCK_SIZE);
}

void PageArena::addSmallBlock() {
  assert(blocks_.size() < blocks_.capacity());
  // Its pages fault in as texts come: mapping them ahead gained nothing
  // measurable in seeding, and cost a run that keeps a few pages.
  if (small_.size() == small_.capacity()) small_.reserve(2 * small_.size() + SMALL_BLOCKS);
  small_.push_back(rawBytes(BLOCK_SIZE));
  blocks_.push_back(small_.back().get());
}

}  // namespace webpages
