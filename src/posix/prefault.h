// Mapping memory ahead of its first use.
#ifndef WEBPAGES_POSIX_PREFAULT_H_
#define WEBPAGES_POSIX_PREFAULT_H_

#include <cstddef>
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
template <typename Vector>
void reserveToFill(Vector& vector, std::size_t count) {
  vector.reserve(count);
  prefault(vector.data(), count * sizeof(typename Vector::value_type));
}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_PREFAULT_H_
