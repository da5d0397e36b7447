// The processes that descend from one process, as the system lists them.
#ifndef WEBPAGES_POSIX_PROCESS_TREE_H_
#define WEBPAGES_POSIX_PROCESS_TREE_H_

#include <sys/types.h>

#include <vector>

namespace webpages {

// A process and how it runs.
struct ProcessState {
  pid_t pid = 0;
  char state = '?';  // 'T' stopped, 'Z' a zombie that runs no more, ...
  // Asleep in wait(2) or its kin until a child of its own changes state;
  // false where the system does not tell.
  bool waits_for_child = false;

  // Whether it runs no more: it has stopped, until it is continued, or it
  // has ended, a zombie that its parent has yet to reap.
  bool stoppedOrEnded() const { return state == 'T' || state == 't' || state == 'Z'; }
};

// Every process that descends from `ancestor`: its children, theirs, and
// so on, from the system's list of processes (/proc), with what each
// waits for where it sleeps; `known` is false where the system keeps no
// such list, and the list is empty then.
struct Descendants {
  std::vector<ProcessState> processes;
  bool known = false;
};
Descendants descendantsOf(pid_t ancestor);

}  // namespace webpages

#endif  // WEBPAGES_POSIX_PROCESS_TREE_H_
