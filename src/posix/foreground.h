// Which process group has a terminal.
#ifndef WEBPAGES_POSIX_FOREGROUND_H_
#define WEBPAGES_POSIX_FOREGROUND_H_

#include <sys/types.h>

namespace webpages {

// Makes `group` the foreground of the terminal at file descriptor
// `terminal`. A process outside the foreground may do so only with
// SIGTTOU blocked, which it is meanwhile. Async-signal-safe.
void giveTerminal(int terminal, pid_t group);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_FOREGROUND_H_
