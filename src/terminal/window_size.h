// The size of a terminal's window.
#ifndef WEBPAGES_TERMINAL_WINDOW_SIZE_H_
#define WEBPAGES_TERMINAL_WINDOW_SIZE_H_

#include <sys/ioctl.h>

#include <optional>

namespace webpages {

// The size of the window of the terminal at file descriptor `terminal`, or
// std::nullopt when the terminal does not tell it (or says 0 rows or 0
// columns).
std::optional<winsize> windowSize(int terminal);

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_WINDOW_SIZE_H_
