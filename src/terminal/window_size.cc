/*
 * Asks the kernel afresh on each call, caching no size.
 */
#include "terminal/window_size.h"

namespace webpages {

std::optional<winsize> windowSize(int terminal) {
  winsize size{};
  // A returned size has no zero to divide by.
  if (ioctl(terminal, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return size;
}

}  // namespace webpages
