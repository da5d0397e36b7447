// The process between the program and its pager: it runs the pager's
// command, answers for its stops, and outlives the program (even one
// killed with SIGKILL) long enough to end every process of the command.
#ifndef WEBPAGES_TERMINAL_PAGER_SUPERVISOR_H_
#define WEBPAGES_TERMINAL_PAGER_SUPERVISOR_H_

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <optional>
#include <vector>

namespace webpages {

// What the supervisor needs, all made before the fork that starts it.
struct SupervisorPlan {
  pid_t program = 0;  // the program's process, the supervisor's parent
  // The command's words, ended by a null pointer: its leading
  // `assignments` words (NAME=value) go in its environment, and the rest
  // is run from PATH; or, `through_shell`, the arguments of /bin/sh.
  std::vector<char*> arguments;
  std::size_t assignments = 0;
  bool through_shell = false;
  int input = -1;      // the pipe end the command reads
  int terminal = -1;   // the terminal, the command's output
  int requests = -1;   // the pipe end that brings a byte for each stop asked about
  int replies = -1;    // the pipe end that takes that byte back once the command has stopped
  int status = -1;     // the pipe end that takes the command's end, a CommandEnd
  sigset_t mask{};     // the program's signal mask, the command's
  sigset_t ignored{};  // the signals the command ignores, as the program did at its start
  std::optional<termios> modes;  // the terminal's, put back when the program dies
};

// What the supervisor tells once the command has ended.
struct CommandEnd {
  int status = 0;        // the command's wait status
  bool lingers = false;  // processes it left run on, and the supervisor with them
};

// Runs in the child that start() of a pager forks, and never returns. It
// starts the command (the pager), then:
// - When a byte comes on `requests` (the program stops, see
//   TerminalSignals::Paging), it waits, without a time limit, until every
//   process that descends from it has stopped or ended, or waits in
//   wait(2) for its children (a shell that traps SIGTSTP), and writes the
//   byte back on `replies`. A command that ends instead of stopping (a
//   pager that quits as the stop comes, or exits on SIGTSTP) has its end
//   told, as below, and the byte never comes back; one that died of a
//   signal and left processes that have stopped has stopped. It sleeps
//   meanwhile, but for a look at them as a child of its own changes state
//   and as it sends those that have not stopped SIGTSTP again, about every
//   200 ms.
// - When the command ends, it writes a CommandEnd on `status`, closes
//   `replies` (so that a stop waited for is not), and ends at once unless
//   it lingers. A command that
//   died of a signal (a shell, of Ctrl-\) is taken to have ended only once
//   every process it left has gone, as these may still show the text.
// - When the program dies, whatever ends it, every process that descends
//   from the supervisor gets SIGTERM (and SIGCONT, should it be stopped),
//   and SIGKILL if it has not gone within a moment; then the terminal's
//   `modes` are put back, if the supervisor's group still has the
//   terminal (SIGTTOU is not blocked, so that the kernel refuses it
//   otherwise).
// It ends once the command and every process it left have gone. As a
// subreaper (Linux), it inherits the processes whose parents die, and
// finds those to end among its own descendants, never by process group:
// the program may share its group with the shell that started it.
[[noreturn]] void superviseCommand(const SupervisorPlan& plan);

}  // namespace webpages

#endif  // WEBPAGES_TERMINAL_PAGER_SUPERVISOR_H_
