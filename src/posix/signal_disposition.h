// A signal's disposition, set for a while and then put back.
#ifndef WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_
#define WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_

#include <csignal>

namespace webpages {

using SignalHandler = void (*)(int);
// A handler that is also told who sent the signal (SA_SIGINFO).
using SignalAction = void (*)(int, siginfo_t*, void*);

// Sets the disposition of `signal` to `handler` (a function, SIG_IGN or
// SIG_DFL) with `flags` (SA_RESTART, SA_RESETHAND, ...), and puts the one
// it found back when it goes.
class SignalDisposition {
 public:
  SignalDisposition(int signal, SignalHandler handler, int flags = 0);
  // The same for a handler told who sent the signal, which runs with the
  // signals of `blocked` blocked too.
  SignalDisposition(int signal, SignalAction action, int flags, const sigset_t& blocked);
  ~SignalDisposition();
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

  // Sets another disposition for the signal; the one put back stays the
  // one found at first.
  void change(SignalHandler handler, int flags = 0) const;
  void change(SignalAction action, int flags = 0) const;

 private:
  int signal_;
  struct sigaction previous_ = {};
};

// Sets the disposition of `signal` to `handler`, for good: for a child
// about to run another program, or a handler that ends the program.
// Async-signal-safe.
void setDisposition(int signal, SignalHandler handler);
void setDisposition(int signal, SignalAction action, int flags = 0);

// Whether `signal` is ignored now.
bool signalIgnored(int signal);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_
