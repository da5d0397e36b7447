// Waiting for input on a file descriptor with a signal mask of its own.
#ifndef WEBPAGES_POSIX_WAIT_READABLE_H_
#define WEBPAGES_POSIX_WAIT_READABLE_H_

#include <sys/select.h>

#include <cerrno>
#include <csignal>

namespace webpages {

// Waits until `fd` has input to read, or has ended, with the signals of
// `mask` blocked while it waits and only then (pselect()), so that a signal
// unblocked for the wait alone cannot come between a look at its flag and
// the wait. Returns 0 when `fd` is ready, else the errno value: EINTR when
// a signal ended the wait.
inline int waitReadable(int fd, const sigset_t& mask) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  return pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &mask) < 0 ? errno : 0;
}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_WAIT_READABLE_H_
