// Mapping memory ahead of its first use, and in large pages.
#ifndef WEBPAGES_POSIX_PREFAULT_H_
#define WEBPAGES_POSIX_PREFAULT_H_

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace webpages {

// Asks the kernel to map the whole pages within the `size` bytes at `start`
// now, in one call, rather than at one page fault each as they are first
// written: for memory about to be filled whole, such as the sort's arrays, that
// costs much less. Only a request: a kernel that does not know it changes
// nothing, and the pages then come as they are touched.
void prefault(void* start, std::size_t size);

// Makes room for `count` elements in `vector`, which is about to be filled
// with that many, and prefaults it. Throws std::bad_alloc as reserve()
// does.
template <typename T>
void reserveToFill(std::vector<T>& vector, std::size_t count) {
  vector.reserve(count);
  prefault(vector.data(), count * sizeof(T));
}

// The size of the large pages in which Linux may map anonymous memory
// that starts at a multiple of it (transparent huge pages): 2 MiB where
// pages are 4 KiB.
constexpr std::size_t LARGE_PAGE_SIZE = std::size_t{2} << 20;

struct FreeLargeBytes {
  void operator()(char* bytes) const {
    ::operator delete (bytes, std::align_val_t{LARGE_PAGE_SIZE});
  }
};

// Bytes whose values are unspecified until written, starting at a multiple
// of LARGE_PAGE_SIZE.
using LargeBytes = std::unique_ptr<char[], FreeLargeBytes>;

// Returns LARGE_PAGE_SIZE bytes, not zeroed, aligned to their size, and
// asks the kernel to map them in one large page (madvise(MADV_HUGEPAGE)):
// memory filled from front to back then takes one page fault in all, not
// one per 4 KiB. Only a request: a kernel that maps no large pages, or has
// none free, maps small ones as they are touched. Throws std::bad_alloc.
LargeBytes largePage();

}  // namespace webpages

#endif  // WEBPAGES_POSIX_PREFAULT_H_
