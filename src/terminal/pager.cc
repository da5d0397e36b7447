#include "terminal/pager.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/fd_streams.h"

namespace webpages {

namespace {

// Puts a signal's disposition back when this goes.
class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous_);
  }
  ~SignalDisposition() { sigaction(signal_, &previous_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction previous_ = {};
};

}  // namespace

std::optional<std::string> pagerCommand(
    const std::function<const char*(const char* name)>& variable, bool have_less) {
  const char* value = variable("WEBPAGES_PAGER");
  if (value == nullptr) value = variable("PAGER");
  if (value == nullptr) value = have_less ? "less" : "more";
  const std::string command = value;
  if (command.empty() || command == "cat") return std::nullopt;
  return command;
}

bool onPath(std::string_view name, std::string_view path) {
  while (true) {
    const std::size_t colon = path.find(':');
    const std::string_view directory = path.substr(0, colon);
    // An empty entry is the working directory, as for the shell.
    const std::string file =
        (directory.empty() ? std::string(".") : std::string(directory)) + "/" + std::string(name);
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(file.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    path.remove_prefix(colon + 1);
  }
}

std::size_t wrappedRows(std::string_view text, std::size_t columns, Charset charset) {
  std::size_t rows = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t width = columnsOf(text.substr(0, end), charset);
    rows += width == 0 ? 1 : (width + columns - 1) / columns;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rows;
}

bool runPager(const std::string& command, std::string_view text, int terminal) {
  termios modes{};
  const bool have_modes = tcgetattr(terminal, &modes) == 0;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  // A pager quit early closes the pipe: that is no reason to die.
  const SignalDisposition no_sigpipe(SIGPIPE, SIG_IGN);
  const SignalDisposition no_sigint(SIGINT, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    static_cast<void>(signal(SIGINT, SIG_DFL));
    static_cast<void>(signal(SIGPIPE, SIG_DFL));
    if (dup2(pipe_ends[0], STDIN_FILENO) < 0) _exit(127);
    if (std::getenv("LESS") == nullptr) setenv("LESS", "FRX", 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[0]);
  if (pid < 0) {
    close(pipe_ends[1]);
    return false;
  }
  {
    // A pager quit early stops reading; the rest of the text is not wanted.
    FdOutput to_pager(pipe_ends[1]);
    static_cast<void>(to_pager.sputn(text.data(), static_cast<std::streamsize>(text.size())));
  }
  close(pipe_ends[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (have_modes) tcsetattr(terminal, TCSADRAIN, &modes);
  // The shell's 127 and 126 (no such command, not executable) and any other
  // error status: the text may not have been seen.
  return !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}

Pager::Pager(std::string command, int terminal, Charset charset)
    : command_(std::move(command)), terminal_(terminal), charset_(charset) {}

bool Pager::show(std::string_view text) const {
  winsize size{};
  if (ioctl(terminal_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  if (wrappedRows(text, size.ws_col, charset_) <= size.ws_row) return false;
  return runPager(command_, text, terminal_);
}

}  // namespace webpages
