#include "posix/large_array.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "posix/discard.h"
#include "posix/speed_trick.h"

namespace webpages {

namespace {

// The bytes a mapping of `size` takes: whole small pages. Rounding up to
// whole large pages would let the kernel back the rest of the last one
// with memory that the array never uses.
std::size_t mappedSize(std::size_t size) {
  return (size + SMALL_PAGE_SIZE - 1) / SMALL_PAGE_SIZE * SMALL_PAGE_SIZE;
}

// A mapping of `size` bytes whose first `advised` bytes, whole large pages,
// are marked for large pages.
char* mapArray(std::size_t size, std::size_t advised) {
  if (size > SIZE_MAX - 2 * LARGE_PAGE_SIZE) throw std::bad_alloc();
  const std::size_t mapped = mappedSize(size);
  const auto map = [](std::size_t bytes) {
    void* const area =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(area);
  };
  const auto lead = [](const char* area) {
    return (LARGE_PAGE_SIZE - reinterpret_cast<std::uintptr_t>(area) % LARGE_PAGE_SIZE) %
           LARGE_PAGE_SIZE;
  };
  // Linux since 6.7 starts a mapping of whole large pages on a multiple of
  // their size by itself. Elsewhere, one large page more is mapped, so that
  // such a multiple lies inside, and the ends around it go back at once. An
  // array smaller than a large page takes small pages wherever it starts.
  char* bytes = map(mapped);
  if (advised > 0 && lead(bytes) != 0) {
    discard(munmap(bytes, mapped));
    char* const area = map(mapped + LARGE_PAGE_SIZE);
    const std::size_t before = lead(area);
    bytes = area + before;
    if (before > 0) discard(munmap(area, before));
    discard(munmap(bytes + mapped, LARGE_PAGE_SIZE - before));
  }
#if defined(MADV_HUGEPAGE)
  if (advised > 0 && trickOn(Trick::LARGE_PAGES)) discard(madvise(bytes, advised, MADV_HUGEPAGE));
#endif
  return bytes;
}

// The large pages that lie whole inside `size` bytes: only those are marked,
// as a large page's worth of small ones past the end would be taken as soon
// as one of them is.
std::size_t wholeLargePages(std::size_t size) { return size / LARGE_PAGE_SIZE * LARGE_PAGE_SIZE; }

}  // namespace

char* allocateArray(std::size_t size) {
  if (size < LARGE_ARRAY_SIZE) return static_cast<char*>(::operator new(size));
  return mapArray(size, wholeLargePages(size));
}

std::pair<char*, char*> allocateArrays(std::size_t first, std::size_t second) {
  assert(first >= LARGE_ARRAY_SIZE && second >= LARGE_ARRAY_SIZE);
  const std::size_t offset = mappedSize(first);
  if (second > SIZE_MAX - 2 * LARGE_PAGE_SIZE - offset) throw std::bad_alloc();
  char* const bytes = mapArray(offset + second, wholeLargePages(offset + second));
  return {bytes, bytes + offset};
}

void zeroArray(char* bytes, std::size_t size) noexcept {
#if defined(MADV_NOHUGEPAGE)
  // Else the kernel's background merging may fill the pages given back
  // with zeros again, to make a large page whole.
  if (size >= LARGE_ARRAY_SIZE) discard(madvise(bytes, mappedSize(size), MADV_NOHUGEPAGE));
#endif
  if (size >= LARGE_ARRAY_SIZE && madvise(bytes, mappedSize(size), MADV_DONTNEED) == 0) return;
  std::memset(bytes, 0, size);
}

void freeArray(char* bytes, std::size_t size) noexcept {
  if (size < LARGE_ARRAY_SIZE) {
    ::operator delete(bytes);
  } else if (bytes != nullptr) {
    discard(munmap(bytes, mappedSize(size)));
  }
}

}  // namespace webpages
