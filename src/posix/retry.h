// Calls that a signal may interrupt.
#ifndef WEBPAGES_POSIX_RETRY_H_
#define WEBPAGES_POSIX_RETRY_H_

#include <cerrno>

namespace webpages {

// Calls `call` again for as long as it fails with EINTR: the signals the
// program catches only note that they came, and the call should carry on.
// Returns the result of the last call; errno is that call's.
template <typename Call>
auto retryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_RETRY_H_
