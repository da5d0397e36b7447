// Memory in large pages: the arena's pieces, and arrays that may grow to
// megabytes, such as the slots and the index of a long page list.
#ifndef WEBPAGES_POSIX_LARGE_ARRAY_H_
#define WEBPAGES_POSIX_LARGE_ARRAY_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace webpages {

// The size of the large pages in which Linux may map anonymous memory
// that starts at a multiple of it (transparent huge pages): 2 MiB where
// pages are 4 KiB.
constexpr std::size_t LARGE_PAGE_SIZE = std::size_t{2} << 20;

// The size of the pages the kernel maps otherwise.
constexpr std::size_t SMALL_PAGE_SIZE = std::size_t{4} << 10;

// Arrays of this many bytes or more come straight from the kernel.
constexpr std::size_t LARGE_ARRAY_SIZE = LARGE_PAGE_SIZE / 4;

// Returns `size` bytes, aligned for any type. From LARGE_ARRAY_SIZE up they
// are a mapping of their own: zero, each page mapped only when first
// touched, and from LARGE_PAGE_SIZE up starting at a multiple of it, the
// large pages that lie whole inside `size` marked for large pages. Such a part filled
// from its front then takes a page fault per 2 MiB rather than one per
// 4 KiB; the rest, and an array smaller than a large page, takes small
// pages, so that no large page stands mostly empty. One made ahead but never
// used costs no memory. Smaller ones come from operator new, their bytes
// unspecified.
// Throws std::bad_alloc.
char* allocateArray(std::size_t size);

// Frees what allocateArray(size) returned.
void freeArray(char* bytes, std::size_t size) noexcept;

struct FreeLargeBytes {
  void operator()(char* bytes) const { freeArray(bytes, LARGE_PAGE_SIZE); }
};

// LARGE_PAGE_SIZE bytes from allocateArray(), starting at a multiple of
// their size.
using LargeBytes = std::unique_ptr<char[], FreeLargeBytes>;

// Returns one large page of memory (allocateArray(LARGE_PAGE_SIZE)): filled
// from front to back it takes one page fault in all, not one per 4 KiB.
// Only a request: a kernel that maps no large pages, or has none free,
// maps small ones as they are touched. Throws std::bad_alloc.
inline LargeBytes largePage() { return LargeBytes(allocateArray(LARGE_PAGE_SIZE)); }

// A standard allocator over allocateArray(), for vectors that may grow
// large.
template <typename T>
class LargeArrayAllocator {
 public:
  using value_type = T;  // NOLINT(readability-identifier-naming): the standard's name

  LargeArrayAllocator() = default;
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return reinterpret_cast<T*>(allocateArray(count * sizeof(T)));
  }
  void deallocate(T* elements, std::size_t count) noexcept {
    freeArray(reinterpret_cast<char*>(elements), count * sizeof(T));
  }

  friend bool operator==(const LargeArrayAllocator& /*a*/, const LargeArrayAllocator& /*b*/) {
    return true;
  }
  friend bool operator!=(const LargeArrayAllocator& /*a*/, const LargeArrayAllocator& /*b*/) {
    return false;
  }
};

// A fixed number of elements whose bytes are all zero at first, in memory
// from allocateArray(): a large one takes memory only as it is written.
template <typename T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedArray() = default;
  // Throws std::bad_alloc.
  explicit ZeroedArray(std::size_t size) : size_(size) {
    if (size > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = size * sizeof(T);
    elements_.reset(reinterpret_cast<T*>(allocateArray(bytes)));
    elements_.get_deleter().bytes = bytes;
    if (bytes < LARGE_ARRAY_SIZE) std::memset(elements_.get(), 0, bytes);
  }

  T& operator[](std::size_t i) {
    assert(i < size_);
    return elements_[i];
  }
  const T& operator[](std::size_t i) const {
    assert(i < size_);
    return elements_[i];
  }
  T* begin() { return elements_.get(); }
  T* end() { return elements_.get() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct Free {
    std::size_t bytes = 0;
    void operator()(T* elements) const { freeArray(reinterpret_cast<char*>(elements), bytes); }
  };
  std::unique_ptr<T[], Free> elements_;
  std::size_t size_ = 0;
};

}  // namespace webpages

#endif  // WEBPAGES_POSIX_LARGE_ARRAY_H_
