// A signal's disposition, set for a while and then put back.
#ifndef WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_
#define WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_

#include <csignal>

namespace webpages {

using SignalHandler = void (*)(int);

// Sets the disposition of `signal` to `handler` (a function, SIG_IGN or
// SIG_DFL) with `flags` (SA_RESTART, SA_RESETHAND, ...), and puts the one
// it found back when it goes.
class SignalDisposition {
 public:
  SignalDisposition(int signal, SignalHandler handler, int flags = 0);
  ~SignalDisposition();
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

  // Sets another disposition for the signal; the one put back stays the
  // one found at first.
  void change(SignalHandler handler, int flags = 0) const;

 private:
  int signal_;
  struct sigaction previous_ = {};
};

// Sets the disposition of `signal` to `handler`, for good: for a child
// about to run another program.
void setDisposition(int signal, SignalHandler handler);

// Whether `signal` is ignored now.
bool signalIgnored(int signal);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_SIGNAL_DISPOSITION_H_
