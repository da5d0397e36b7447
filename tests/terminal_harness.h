// A pseudo-terminal for the program, typed at as a person types: wait for
// what the screen shows, then type at once.
#ifndef WEBPAGES_TESTS_TERMINAL_HARNESS_H_
#define WEBPAGES_TESTS_TERMINAL_HARNESS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "posix/signal_disposition.h"
#include "program_runner.h"
#include "string_console.h"
#include "terminal_screen.h"
#if WEBPAGES_HAVE_READLINE
#include "terminal/pager.h"
#endif

#ifndef WEBPAGES_BINARY
#error "WEBPAGES_BINARY must be defined by the build"
#endif

namespace webpages::testing {

// What the screen shows of the program's prompts, from the texts of
// string_console.h: the count prompt after its line ends, the menu
// prompt's last words (a narrow window wraps it), and the URL prompt.
inline const std::string COUNT = COUNT_PROMPT.substr(2);
inline const std::string MENU = MENU_PROMPT.substr(MENU_PROMPT.rfind("(q)uit"));
inline const std::string URL = URL_PROMPT_TEXT;
constexpr char END_OF_FILE = 0x04;  // Ctrl-D

// `text`, a protocol text of string_console.h, as the screen shows it: the
// terminal ends each line with a carriage return and a line feed.
inline std::string onScreen(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// A process as its /proc/PID/stat line describes it.
struct ProcessStat {
  pid_t pid = 0;
  std::string name;
  std::string state;  // "Z" for a zombie, which runs no more
  long parent = 0;
  unsigned long tty = 0;  // the device number of its controlling terminal
};

// Every process there is, read from /proc.
inline std::vector<ProcessStat> processes() {
  std::vector<ProcessStat> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat_file(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat_file, text)) continue;
    // The name, in parentheses, may hold blanks and parentheses itself.
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    ProcessStat process;
    process.pid = static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
    process.name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    long group = 0;
    long session = 0;
    fields >> process.state >> process.parent >> group >> session >> process.tty;
    found.push_back(std::move(process));
  }
  return found;
}

// How a PtySession runs the program.
struct TerminalOptions {
  const char* term = "xterm";
  // Standard error goes to a pipe (see PtySession::errors()) and the program
  // ignores SIGHUP, as under nohup, so that it outlives a hang-up.
  bool keep_stderr = false;
  // The window: that of most terminals, in which the menu prompt wraps.
  unsigned short rows = 24;
  unsigned short columns = 80;
  // LANG for the program; unset when empty.
  std::string lang;
  // The program runs as a job of a shell with job control, which puts it
  // back in the foreground with fg when a line is typed after it stopped.
  bool job_control = false;
  // PAGER for the program; unset when empty, as are WEBPAGES_PAGER and LESS.
  std::string pager;
  // The readline settings file; none by default, so that the user's own
  // key bindings stay out of the test.
  std::string inputrc = "/dev/null";
  // The most files the program may have open, when not 0.
  rlim_t max_files = 0;
  // The whole session's deadline, generous even under an emulator or a
  // sanitizer: past it the program is killed and the test fails, saying
  // so, so that an endless loop or a step grown far slower is a failure
  // of its own rather than the suite's time limit.
  std::chrono::seconds deadline = std::chrono::seconds(90);
  // The terminal's open file description is left non-blocking, as a
  // program that shares the terminal can leave it.
  bool non_blocking = false;
  // Not the program but an interactive bash without start-up files runs on
  // the terminal, for the test to type its commands to.
  bool interactive_shell = false;
  // Standard input is a pipe that holds this, and ends after it, rather
  // than the terminal, when set. At most what a pipe holds (4 KiB here).
  std::optional<std::string> piped_input;
};

// The rows that `text` takes on a screen `columns` wide when it is
// written from `column` on: a line feed starts a row (the terminal adds
// the carriage return), and a full row wraps at the next character. Each
// character takes one column: for the protocol's texts and ASCII URLs.
// Trailing blanks are dropped, as Screen::row() drops them.
struct Layout {
  std::vector<std::string> rows;
  int column = 0;  // where the cursor stands after it, on the last row
  // The last row is full: the terminal keeps the cursor on its last
  // column until the next character, but readline moves it on to the
  // start of the next row at once.
  bool full = false;
};

// REQUIRES: columns > 0 and 0 <= column <= columns.
inline Layout layOut(const std::string& text, int columns, int column = 0) {
  assert(columns > 0 && column >= 0 && column <= columns);
  Layout layout;
  layout.rows.emplace_back();
  for (const char c : text) {
    if (c == '\n') {
      layout.rows.emplace_back();
      column = 0;
      continue;
    }
    if (column == columns) {
      layout.rows.emplace_back();
      column = 0;
    }
    layout.rows.back() += c;
    ++column;
  }
  for (std::string& row : layout.rows) row = withoutTrailingBlanks(row);
  layout.full = column == columns && !text.empty() && text.back() != '\n';
  layout.column = std::min(column, columns - 1);
  return layout;
}

inline std::vector<std::string> rowsOf(const std::string& text, int columns, int column = 0) {
  return layOut(text, columns, column).rows;
}

// What the screen shows after a step, each part checked only when given.
// A row number counts from 0 at the top, or from -1 at the bottom.
struct Sight {
  // Rows by number, each exactly as given, trailing blanks aside.
  std::vector<std::pair<int, std::string>> rows;
  std::optional<std::pair<int, int>> cursor;  // row, column
  // What appeared since the step before, and nothing else: from where
  // the cursor stood then to the end of what the screen shows now, the
  // rows scrolled off the top included, are the rows that `written`
  // takes when it is written from there (see layOut()), and the cursor
  // stands after it.
  std::optional<std::string> written;

  Sight row(int number, std::string text) const {
    Sight sight = *this;
    sight.rows.emplace_back(number, std::move(text));
    return sight;
  }
  Sight cursorAt(int row, int column) const {
    Sight sight = *this;
    sight.cursor = std::make_pair(row, column);
    return sight;
  }
  Sight only(std::string text) const {
    Sight sight = *this;
    sight.written = std::move(text);
    return sight;
  }
  bool empty() const { return rows.empty() && !cursor && !written; }
};

// One step of a dialogue with the program: `keys` typed the instant the
// step before has been seen, then each text of `then` waited for, in
// order, then the screen waited for until it is as `sees` says. Texts
// that the screen shows of the protocol come from string_console.h,
// through onScreen() and the prompts above.
struct Step {
  std::string keys;
  std::vector<std::string> then;
  Sight sees = {};
};

// The environment a PtySession gives the program: TERM, no inputrc of the
// user's, no locale but `lang`, no pager settings but `pager`.
inline Environment environmentFor(const TerminalOptions& options) {
  const auto unless_empty = [](const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
  };
  return {{"TERM", options.term},
          {"INPUTRC", options.inputrc},
          {"LC_ALL", std::nullopt},
          {"LC_CTYPE", std::nullopt},
          {"WEBPAGES_PAGER", std::nullopt},
          {"LESS", std::nullopt},
          {"PAGER", unless_empty(options.pager)},
          {"LANG", unless_empty(options.lang)}};
}

// The rows or columns of the emulated screen for a window of `cells`: a
// window of no rows or no columns is shown on a screen of one, since an
// emulator needs at least one cell, while the program is told the real size.
inline int shownSize(int cells) { return std::max(cells, 1); }

// One run of the program on a pseudo-terminal.
class PtySession {
 public:
  PtySession(const std::string& directory, std::vector<std::string> args,
             const TerminalOptions& options = {})
      : display_(shownSize(options.rows), shownSize(options.columns)) {
    int err[2] = {-1, -1};
    if (options.keep_stderr && pipe(err) != 0) return;
    int in[2] = {-1, -1};
    if (options.piped_input) {
      assert(options.piped_input->size() <= 4096);
      if (pipe(in) != 0) return;
      const ssize_t put = write(in[1], options.piped_input->data(), options.piped_input->size());
      close(in[1]);
      if (put != static_cast<ssize_t>(options.piped_input->size())) return;
    }
    winsize size{};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // As a terminal starts its shell: every signal at its default and
      // none blocked, whatever the test runner inherited (a job in the
      // background of a shell without job control ignores SIGINT).
      for (int signal = 1; signal < NSIG; ++signal) setDisposition(signal, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // Tests that kill the program with a fatal signal leave no core.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (options.max_files > 0) {
        const rlimit files{options.max_files, options.max_files};
        setrlimit(RLIMIT_NOFILE, &files);
      }
      if (options.keep_stderr) {
        setDisposition(SIGHUP, SIG_IGN);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
      }
      if (options.non_blocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
      if (options.piped_input) {
        dup2(in[0], 0);
        close(in[0]);
      }
      if (options.interactive_shell) {
        execInChild({"/bin/bash", "--norc", "--noprofile", "-i"}, directory,
                    environmentFor(options));
      }
      std::vector<std::string> command;
      if (options.job_control) {
        command = {"/bin/bash", "-c",
                   "set -m; \"$@\"; s=$?; while [ -n \"$(jobs -p)\" ]; do read -r _; fg; s=$?; "
                   "done; exit $s",
                   "bash"};
      }
      const std::vector<std::string> program = programCommand(WEBPAGES_BINARY);
      command.insert(command.end(), program.begin(), program.end());
      command.insert(command.end(), args.begin(), args.end());
      execInChild(command, directory, environmentFor(options));
    }
    if (options.keep_stderr) {
      close(err[1]);
      err_fd_ = err[0];
    }
    if (options.piped_input) close(in[0]);
    if (pid_ > 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);  // see type()
    // Held open, so that the terminal's modes can be read after the
    // program has gone.
    if (pid_ > 0) slave_fd_ = open(ptsname(fd_), O_RDWR | O_NOCTTY);
    deadline_ = std::chrono::steady_clock::now() + options.deadline;
    deadline_seconds_ = options.deadline.count();
  }
  ~PtySession() {
    if (fd_ >= 0) close(fd_);
    if (err_fd_ >= 0) close(err_fd_);
    if (slave_fd_ >= 0) close(slave_fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the terminal until `text` has appeared after what earlier waits
  // saw, or `timeout` passes. Returns false on timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::min(std::chrono::steady_clock::now() + timeout, deadline_);
    while (screen_.find(text, seen_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        killPastDeadline();
        return false;
      }
      pollfd poll_fd{fd_, POLLIN, 0};
      if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      take(buffer, got);
    }
    seen_ = screen_.find(text, seen_) + text.size();
    return true;
  }

  // Reads what the program writes for `time`, and no more: for the timing
  // of a signal or of a pager's stop, never to wait for the program, which
  // waitFor() does.
  void pause(std::chrono::milliseconds time) {
    const std::string nothing(1, '\0');  // the program never writes it
    waitFor(nothing, time);
  }

  // waitFor() as an assertion: a failure shows the screen so far. Where
  // `text` ends, a step ends (see markStep()).
  ::testing::AssertionResult shows(const std::string& text) {
    ::testing::AssertionResult shown = waitedFor(text);
    if (shown) markStep();
    return shown;
  }

  // Plays `steps`, one after the other; a failure names the step, what it
  // typed and what did not show.
  ::testing::AssertionResult plays(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!steps[i].keys.empty()) type(steps[i].keys);
      ::testing::AssertionResult shown = ::testing::AssertionSuccess();
      for (const std::string& text : steps[i].then) {
        shown = waitedFor(text);
        if (!shown) break;
      }
      if (shown && !steps[i].sees.empty()) shown = sees(steps[i].sees);
      if (!shown) {
        return shown << "\nat step " << i << ", which typed "
                     << ::testing::PrintToString(steps[i].keys);
      }
      markStep();
    }
    return ::testing::AssertionSuccess();
  }

  // Reads the terminal until the screen is as `sight` says, or five
  // seconds pass; a failure shows what differs and the screen. What
  // `sight.written` holds is counted from the end of the last step played,
  // or from the session's start.
  ::testing::AssertionResult sees(const Sight& sight) {
    const auto deadline =
        std::min(std::chrono::steady_clock::now() + std::chrono::seconds(5), deadline_);
    std::string differs;
    while (!(differs = differences(sight)).empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        killPastDeadline();
        return ::testing::AssertionFailure()
               << "the screen is not as expected within five seconds:\n"
               << differs << "the screen:\n"
               << display_.picture();
      }
      pollfd poll_fd{fd_, POLLIN, 0};
      if (poll(&poll_fd, 1, static_cast<int>(std::min<long>(left.count(), 50))) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        return ::testing::AssertionFailure()
               << "the terminal closed; " << differs << "the screen:\n"
               << display_.picture();
      }
      take(buffer, got);
    }
    return ::testing::AssertionSuccess();
  }

  // Takes the screen as it is now as the end of a step, where the next
  // Sight::written begins.
  void markStep() {
    mark_line_ = display_.cursorLine();
    const Cursor at = display_.cursor();
    // A cursor on the last column of a row written to its end is taken
    // to wait there for the next character, which goes to the next row.
    const bool full = at.column == display_.columns() - 1 && display_.written(at);
    mark_column_ = full ? display_.columns() : at.column;
  }

  // Answers the count prompt with `count` the instant it shows, then waits
  // for the menu prompt.
  ::testing::AssertionResult opensMenuWith(const std::string& count) {
    ::testing::AssertionResult counted = shows(COUNT);
    if (!counted) return counted;
    type(count + "\n");
    return shows(MENU);
  }

  // Types `keys`, reading what the program writes meanwhile: a long paste
  // fills the terminal's buffers both ways, and the program echoes it.
  void type(const std::string& keys) {
    std::size_t typed = 0;
    const auto deadline =
        std::min(std::chrono::steady_clock::now() + std::chrono::seconds(60), deadline_);
    while (typed < keys.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_, POLLIN | POLLOUT, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      if (ready.revents & POLLIN) {
        char buffer[4096];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) take(buffer, got);
      }
      if (ready.revents & POLLOUT) {
        const std::size_t chunk = std::min<std::size_t>(keys.size() - typed, 1024);
        const ssize_t put = write(fd_, keys.data() + typed, chunk);
        if (put > 0) typed += static_cast<std::size_t>(put);
      }
    }
    if (typed < keys.size()) killPastDeadline();
    ASSERT_EQ(typed, keys.size());
  }

  // Waits for the program to end; returns its exit status, 128 + the signal
  // that ended it, or -1.
  int exitStatus() {
    int status = 0;
    for (int i = 0; i < 500 && !killPastDeadline(); ++i) {
      char buffer[4096];
      // Takes what the program wrote, without waiting: the terminal
      // stays open on this side.
      for (pollfd ready{fd_, POLLIN, 0}; fd_ >= 0 && poll(&ready, 1, 0) > 0;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        take(buffer, got);
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        // What it wrote just before it ended, after the reads above.
        for (pollfd ready{fd_, POLLIN, 0}; fd_ >= 0 && poll(&ready, 1, 0) > 0;) {
          const ssize_t got = read(fd_, buffer, sizeof buffer);
          if (got <= 0) break;
          take(buffer, got);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

  // Closes the terminal's master side, as a terminal emulator that goes
  // away does.
  void hangUp() {
    close(fd_);
    fd_ = -1;
    if (slave_fd_ >= 0) close(slave_fd_);
    slave_fd_ = -1;
  }

  // What the program wrote on standard error, once it has ended.
  std::string errors() const { return readToEnd(err_fd_); }

  // The terminal's modes, as the program left them.
  termios modes() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_fd_, &t), 0);
    return t;
  }

  // The processes named `name` that run on this terminal (zombies, which
  // run no more, left out).
  int processesNamed(const std::string& name) const {
    struct stat terminal {};
    if (fstat(slave_fd_, &terminal) != 0) return -1;
    const unsigned major_number = major(terminal.st_rdev);
    const unsigned minor_number = minor(terminal.st_rdev);
    const unsigned long tty_number =
        (minor_number & 0xffU) | (major_number << 8) | ((minor_number & ~0xffU) << 12);
    const std::vector<ProcessStat> all = processes();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const ProcessStat& p) {
      return p.name == name && p.state != "Z" && p.tty == tty_number;
    }));
  }

  // Every byte the program wrote to the terminal, for what is about bytes:
  // a raw control, which an emulator acts on and does not keep.
  const std::string& screen() const { return screen_; }

  // The screen as the terminal shows it: rows, cursor, scrollback.
  const Screen& display() const { return display_; }

  // Stops the terminal's output, as Ctrl-S does, or starts it again, as
  // Ctrl-Q does; the test can still type meanwhile.
  void stopOutput(bool stopped) const { tcflow(slave_fd_, stopped ? TCOOFF : TCOON); }

  // Sends `signal` to the program.
  void sendSignal(int number) const { kill(pid_, number); }

  // The process started on the terminal: the program, or the runner that
  // runs it (WEBPAGES_RUNNER), which reads the terminal in its place.
  pid_t pid() const { return pid_; }

  // Gives the window a new size, as a terminal emulator does when it is
  // resized.
  void resize(unsigned short rows, unsigned short columns) {
    // What the program wrote at the old size is shown at the old size.
    for (pollfd ready{fd_, POLLIN, 0}; fd_ >= 0 && poll(&ready, 1, 0) > 0;) {
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      take(buffer, got);
    }
    display_.resize(shownSize(rows), shownSize(columns));
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(fd_, TIOCSWINSZ, &size);
  }

 private:
  // Keeps `got` bytes the program wrote, and shows them on the screen.
  void take(const char* bytes, ssize_t got) {
    screen_.append(bytes, static_cast<std::size_t>(got));
    display_.write(bytes, static_cast<std::size_t>(got));
  }

  ::testing::AssertionResult waitedFor(const std::string& text) {
    if (waitFor(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no " << ::testing::PrintToString(text) << " within five seconds; the bytes:\n"
           << screen_ << "\nthe screen:\n"
           << display_.picture();
  }

  // What differs between the screen and `sight`, a line for each; empty
  // when nothing does.
  std::string differences(const Sight& sight) const {
    std::ostringstream differs;
    const int rows = display_.rows();
    for (const auto& [number, text] : sight.rows) {
      const int at = number < 0 ? rows + number : number;
      const std::string shown = at >= 0 && at < rows ? display_.row(at) : "<no such row>";
      if (shown != withoutTrailingBlanks(text)) {
        differs << "row " << number << " shows " << ::testing::PrintToString(shown) << ", not "
                << ::testing::PrintToString(text) << "\n";
      }
    }
    if (sight.cursor) {
      const int row = sight.cursor->first < 0 ? rows + sight.cursor->first : sight.cursor->first;
      const Cursor wanted{row, sight.cursor->second};
      if (display_.cursor() != wanted) {
        differs << "the cursor stands at " << display_.cursor() << ", not " << wanted << "\n";
      }
    }
    if (sight.written) {
      const Layout layout =
          layOut(*sight.written, display_.columns(), std::min(mark_column_, display_.columns()));
      std::vector<std::string> wanted = layout.rows;
      std::vector<std::string> shown;
      for (std::size_t line = mark_line_; line <= display_.lastLine(); ++line) {
        shown.push_back(display_.line(line, line == mark_line_ ? mark_column_ : 0));
      }
      std::size_t line = mark_line_ + wanted.size() - 1;
      int column = layout.column;
      if (layout.full && display_.cursorLine() == line + 1 && display_.cursor().column == 0) {
        wanted.emplace_back();
        ++line;
        column = 0;
      }
      if (shown != wanted) {
        differs << "since the step before, the screen shows\n"
                << ::testing::PrintToString(shown) << "\nnot\n"
                << ::testing::PrintToString(wanted) << "\n";
      }
      if (display_.cursorLine() != line || display_.cursor().column != column) {
        differs << "the cursor stands on line " << display_.cursorLine() << ", column "
                << display_.cursor().column << " of the session, not line " << line << ", column "
                << column << "\n";
      }
    }
    return differs.str();
  }

  // Kills the program once the session is past its deadline, and fails
  // the test, once, saying why. Returns whether it is past.
  bool killPastDeadline() {
    if (std::chrono::steady_clock::now() < deadline_) return false;
    if (!past_deadline_ && pid_ > 0 && !reaped_) {
      past_deadline_ = true;
      kill(pid_, SIGKILL);
      ADD_FAILURE() << "the session ran past its deadline of " << deadline_seconds_
                    << " seconds, and the program was killed: an endless loop, or a step far "
                       "slower than it should be; the screen:\n"
                    << screen_;
    }
    return true;
  }

  int fd_ = -1;
  int err_fd_ = -1;
  int slave_fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
  Screen display_;
  // Where the cursor stood at the end of the last step played.
  std::size_t mark_line_ = 0;
  int mark_column_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  long deadline_seconds_ = 0;
  bool past_deadline_ = false;
};

// A page file of `count` pages u0, u1, ..., and their URLs.
inline std::vector<std::string> writePages(const TempDir& dir, int count,
                                           const std::string& extra = "") {
  std::vector<std::string> urls;
  std::string text;
  urls.reserve(count);
  for (int i = 0; i < count; ++i) urls.push_back("u" + std::to_string(i));
  if (!extra.empty()) urls.back() = extra;
  for (const std::string& url : urls) text += url + "\n";
  dir.write("URLs", text);
  return urls;
}

// A pager that records what it is given in the file "recorded", by running
// `command` with its input.
inline std::string recordingPager(const TempDir& dir, const std::string& command) {
  std::string path = dir.path() + "/pager.sh";
  dir.write("pager.sh", "#!/bin/sh\n" + command + " > '" + dir.path() + "/recorded'\n");
  chmod(path.c_str(), 0755);
  return path;
}

// The modes of a new terminal, which the program must leave as it found.
inline termios newTerminalModes() {
  int master = -1;
  int slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  return modes;
}

// Expects `modes` to be those of a new terminal.
inline void expectModesAsFound(const termios& modes) {
  const termios found = newTerminalModes();
  EXPECT_EQ(modes.c_iflag, found.c_iflag);
  EXPECT_EQ(modes.c_oflag, found.c_oflag);
  EXPECT_EQ(modes.c_lflag, found.c_lflag);
}

#if WEBPAGES_HAVE_READLINE
// Whether less is on PATH, which the tests of the real pager need.
inline bool lessIsInstalled() {
  const char* const path = std::getenv("PATH");
  return onPath("less", path != nullptr ? path : "");
}
#endif

// The process named `name` whose parent is `parent`, or -1.
inline pid_t childNamed(pid_t parent, const std::string& name) {
  for (const ProcessStat& process : processes()) {
    if (process.name == name && process.parent == parent && process.state != "Z") {
      return process.pid;
    }
  }
  return -1;
}

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TERMINAL_HARNESS_H_
