#include "terminal/line_mode_input.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "posix/descriptor_io.h"
#include "posix/wait_readable.h"

namespace webpages {

std::streamsize LineModeInput::xsgetn(char* bytes, std::streamsize size) {
  // SIGINT is blocked but while the program waits in pselect(), so that a
  // Ctrl-C that comes between the look at it and the wait still ends the
  // wait.
  sigset_t interrupt;
  sigset_t before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &before);
  sigset_t waiting = before;
  sigdelset(&waiting, SIGINT);
  // At the count prompt a Ctrl-C ends the program, which must not wait
  // for the next line to be read first.
  never_blocking_.startLine(awaiting());
  std::streamsize result = 0;
  for (;;) {
    if (signals_->takeInterrupt()) {
      setInterrupt(Interrupt::ON_EMPTY_LINE);
      break;
    }
    if (const int error = waitReadable(fd_, waiting); error != 0) {
      if (error == EINTR) continue;
      setError(error);
      break;
    }
    // Another reader of the terminal may have taken what was ready: the
    // wait for more lets Ctrl-C in too.
    const ssize_t got = readSome(never_blocking_.descriptor(), bytes,
                                 static_cast<std::size_t>(size), ReadWait{-1, &waiting});
    if (got >= 0) {
      result = got;
      break;
    }
    if (errno != EINTR) {
      setError(errno);
      break;
    }
  }
  never_blocking_.endLine();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

}  // namespace webpages
