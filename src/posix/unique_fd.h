// An owned file descriptor.
#ifndef WEBPAGES_POSIX_UNIQUE_FD_H_
#define WEBPAGES_POSIX_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace webpages {

// Owns a file descriptor and closes it when this goes or is reset. Only
// for descriptors whose close cannot lose data: files read, pipes, and
// files that were only created; close()'s result is not looked at.
class UniqueFd {
 public:
  // Owns `fd`, or nothing when it is negative (a failed open, say).
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // The descriptor, or -1 when none is owned.
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

  // Closes the descriptor now, if one is owned.
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace webpages

#endif  // WEBPAGES_POSIX_UNIQUE_FD_H_
