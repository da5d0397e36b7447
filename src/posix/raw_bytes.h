// Memory handed out as it comes from the allocator, not zeroed.
#ifndef WEBPAGES_POSIX_RAW_BYTES_H_
#define WEBPAGES_POSIX_RAW_BYTES_H_

#include <cstddef>
#include <memory>
#include <new>

namespace webpages {

struct FreeRawBytes {
  void operator()(char* bytes) const { ::operator delete(bytes); }
};

// Bytes whose values are unspecified until written.
using RawBytes = std::unique_ptr<char[], FreeRawBytes>;

// Returns `size` bytes straight from the allocation functions. A buffer
// that is filled before it is read need not be zeroed first: zeroing would
// fault in every page of it at once, where a large buffer most often has
// only its first page used. Throws std::bad_alloc.
inline RawBytes rawBytes(std::size_t size) {
  return RawBytes(static_cast<char*>(::operator new(size)));
}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_RAW_BYTES_H_
