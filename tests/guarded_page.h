// A page of memory followed by one that cannot be read, for texts that end
// where readable memory ends: a read past such a text faults.
#ifndef WEBPAGES_TESTS_GUARDED_PAGE_H_
#define WEBPAGES_TESTS_GUARDED_PAGE_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstddef>

namespace webpages::testing {

class GuardedPage {
 public:
  GuardedPage()
      : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
        mapped_(
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (mapped_ == MAP_FAILED) return;
    guarded_ = mprotect(static_cast<char*>(mapped_) + size_, size_, PROT_NONE) == 0;
  }
  ~GuardedPage() {
    if (mapped_ != MAP_FAILED) munmap(mapped_, 2 * size_);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // Whether the page and the unreadable one after it are there; the others
  // REQUIRE it.
  bool guarded() const { return guarded_; }

  // The readable page, zeroed, size() bytes from begin() to end().
  char* begin() const {
    assert(guarded_);
    return static_cast<char*>(mapped_);
  }
  char* end() const { return begin() + size_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  void* mapped_;
  bool guarded_ = false;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_GUARDED_PAGE_H_
