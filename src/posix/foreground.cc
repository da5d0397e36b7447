/*
 * Blocks SIGTTOU around tcsetpgrp(), then restores the saved mask, so a caller's own block on it
 * survives.
 */
#include "posix/foreground.h"

#include <unistd.h>

#include <csignal>

namespace webpages {

void giveTerminal(int terminal, pid_t group) {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace webpages
