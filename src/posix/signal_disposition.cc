/*
 * Wraps sigaction(2): two overloads of one helper build the action for plain and for SA_SIGINFO
 * handlers, and both the scoped class and the free setters go through them. The constructors save
 * the disposition they replace, and the destructor restores it, so objects that overlap on one
 * signal must go in the reverse order of their making.
 */
#include "posix/signal_disposition.h"

namespace webpages {

namespace {

void install(int signal, SignalHandler handler, int flags, struct sigaction* previous) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal, &action, previous);
}

void install(int signal, SignalAction handler, int flags, struct sigaction* previous,
             const sigset_t* blocked = nullptr) {
  struct sigaction action = {};
  if (blocked != nullptr) {
    action.sa_mask = *blocked;
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_sigaction = handler;
  // SA_SIGINFO makes the system call the three-argument handler, so it is added whatever flags the
  // caller gives.
  action.sa_flags = flags | SA_SIGINFO;
  sigaction(signal, &action, previous);
}

}  // namespace

SignalDisposition::SignalDisposition(int signal, SignalHandler handler, int flags)
    : signal_(signal) {
  install(signal, handler, flags, &previous_);
}

SignalDisposition::SignalDisposition(int signal, SignalAction action, int flags,
                                     const sigset_t& blocked)
    : signal_(signal) {
  install(signal, action, flags, &previous_, &blocked);
}

SignalDisposition::~SignalDisposition() { sigaction(signal_, &previous_, nullptr); }

void SignalDisposition::change(SignalHandler handler, int flags) const {
  // Passing null for the previous action keeps previous_ as the constructor filled it.
  install(signal_, handler, flags, nullptr);
}

void SignalDisposition::change(SignalAction action, int flags) const {
  install(signal_, action, flags, nullptr);
}

void setDisposition(int signal, SignalHandler handler) { install(signal, handler, 0, nullptr); }

void setDisposition(int signal, SignalAction action, int flags) {
  install(signal, action, flags, nullptr);
}

bool signalIgnored(int signal) {
  struct sigaction current = {};
  // With a null new action, sigaction() only reports the current one.
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace webpages
