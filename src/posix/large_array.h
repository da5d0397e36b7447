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
#include <utility>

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

// Makes every byte of what allocateArray(size) or allocateArrays() returned
// zero. A mapped array gives its pages back to the kernel, which maps zero
// pages again only as they are next written.
void zeroArray(char* bytes, std::size_t size) noexcept;

// Frees what allocateArray(size) returned.
void freeArray(char* bytes, std::size_t size) noexcept;

// Returns room for two arrays of `first` and `second` bytes, each as
// allocateArray() would return it and freed by freeArray() on its own, but
// cut from one mapping whose whole large pages are marked for large pages:
// two arrays made together that fill a large page between them share it,
// where each alone would take small pages. Throws std::bad_alloc.
// REQUIRES: first >= LARGE_ARRAY_SIZE, second >= LARGE_ARRAY_SIZE
std::pair<char*, char*> allocateArrays(std::size_t first, std::size_t second);

// Room made ahead for one array of `size` bytes, which the next
// LargeArrayAllocator::allocate() of exactly that size takes over. Room
// never taken is freed with the ArrayRoom.
struct ArrayRoom {
  ArrayRoom() = default;
  // `bytes` from allocateArray(size) or allocateArrays().
  ArrayRoom(char* room, std::size_t room_size) : bytes(room), size(room_size) {}
  ArrayRoom(const ArrayRoom&) = delete;
  ArrayRoom& operator=(const ArrayRoom&) = delete;
  ~ArrayRoom() {
    if (bytes != nullptr) freeArray(bytes, size);
  }

  char* bytes = nullptr;  // nullptr once taken
  std::size_t size = 0;
};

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
// large. One given an ArrayRoom takes the room made there when asked for
// exactly its size; the room must outlive the allocator and its copies.
template <typename T>
class LargeArrayAllocator {
 public:
  using value_type = T;  // NOLINT(readability-identifier-naming): the standard's name

  LargeArrayAllocator() = default;
  explicit LargeArrayAllocator(ArrayRoom* room) noexcept : room_(room) {}
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U>& other) noexcept : room_(other.room_) {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    if (room_ != nullptr && room_->bytes != nullptr && room_->size == bytes) {
      char* const made = room_->bytes;
      room_->bytes = nullptr;
      return reinterpret_cast<T*>(made);
    }
    return reinterpret_cast<T*>(allocateArray(bytes));
  }
  void deallocate(T* elements, std::size_t count) noexcept {
    freeArray(reinterpret_cast<char*>(elements), count * sizeof(T));
  }

  friend bool operator==(const LargeArrayAllocator& a, const LargeArrayAllocator& b) {
    return a.room_ == b.room_;
  }
  friend bool operator!=(const LargeArrayAllocator& a, const LargeArrayAllocator& b) {
    return !(a == b);
  }

 private:
  template <typename U>
  friend class LargeArrayAllocator;

  ArrayRoom* room_ = nullptr;
};

// A fixed number of elements whose bytes are all zero at first, in memory
// from allocateArray(): a large one takes memory only as it is written.
template <typename T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedArray() = default;
  // Takes over `elements`, `size` of them, all zero bytes, from
  // allocateArray(size * sizeof(T)) or allocateArrays().
  ZeroedArray(T* elements, std::size_t size) : size_(size) {
    elements_.reset(elements);
    elements_.get_deleter().bytes = size * sizeof(T);
  }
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
  // Makes every element zero bytes again; a large array takes no memory
  // then until written (zeroArray()).
  void zero() noexcept {
    if (size_ > 0) zeroArray(reinterpret_cast<char*>(elements_.get()), size_ * sizeof(T));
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
