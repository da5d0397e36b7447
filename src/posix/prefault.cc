#include "posix/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "posix/discard.h"
#include "posix/speed_trick.h"

namespace webpages {

void prefault(void* start, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  if (!trickOn(Trick::PREFAULT)) return;
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The pages that lie whole inside the memory: madvise() takes page
  // boundaries, and the pages at either end may hold other data.
  const std::size_t lead = (page - reinterpret_cast<std::uintptr_t>(start) % page) % page;
  if (size <= lead) return;
  const std::size_t whole = (size - lead) / page * page;
  // Linux before 5.14 answers EINVAL, and the pages then fault one by one
  // as before.
  if (whole > 0) discard(madvise(static_cast<char*>(start) + lead, whole, MADV_POPULATE_WRITE));
#else
  discard(start);
  discard(size);
#endif
}

}  // namespace webpages
