// The terminal at a descriptor, opened again by its name.
#ifndef WEBPAGES_POSIX_TERMINAL_AGAIN_H_
#define WEBPAGES_POSIX_TERMINAL_AGAIN_H_

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "posix/unique_fd.h"

namespace webpages {

// A description of the terminal at `fd` of the caller's own, opened with
// `flags` (O_NOCTTY and O_CLOEXEC are added), so that its file status
// flags, such as O_NONBLOCK, are not those shared with whoever else has
// the terminal open; none when `fd` is no terminal or it cannot be opened.
inline UniqueFd openTerminalAgain(int fd, int flags) {
  std::array<char, 256> name{};
  if (ttyname_r(fd, name.data(), name.size()) != 0) return UniqueFd();
  return UniqueFd(open(name.data(), flags | O_NOCTTY | O_CLOEXEC));
}

}  // namespace webpages

#endif  // WEBPAGES_POSIX_TERMINAL_AGAIN_H_
