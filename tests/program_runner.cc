/*
 * Runs a program in a child process for the tests, feeding its standard input and collecting its
 * output, its errors and its exit status. A run first builds the command line, forks, arranges
 * descriptors, limits and user in the child, and ends there in the exec; the parent meanwhile
 * moves all the data in one poll loop and reaps the child last. When the tests run as root, the
 * helpers can drop a child to the user nobody, whose access to the test directories is probed
 * beforehand. Children leave by _exit or exec alone, so no destructor of the parent's objects,
 * such as a temporary directory's, runs in them.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "posix/signal_disposition.h"

namespace webpages::testing {

// The runner is split at white space with no regard to quotes: "valgrind -q --error-exitcode=99"
// gives three words, then the binary. The environment is read at each call, so a test can set a
// runner for one run.
std::vector<std::string> programCommand(const std::string& binary) {
  std::vector<std::string> command;
  if (const char* runner = std::getenv("WEBPAGES_RUNNER")) {
    std::istringstream words(runner);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(binary);
  return command;
}

namespace {

// Serves as the group id too when privileges are dropped.
constexpr uid_t NOBODY_UID = 65534;

// The directories from the root down to `path` that the user nobody cannot
// pass through: whether they could is not known without trying as them.
bool reachableByNobody(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The user goes last: once it is nobody, the process may no longer change its groups. A failed
    // drop exits 2, which the parent takes for unreachable just as it takes 1.
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY_UID) != 0 || setuid(NOBODY_UID) != 0) _exit(2);
    _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program copied into a directory of its own that every user can
// enter, for runs as nobody: the checkout may lie in a private directory.
// Made once, and removed when the tests end.
const std::string& binaryForNobody(const std::string& binary) {
  // Declared before the copy's path and made in the calling process, so it lasts over all later
  // runs. The path is worked out at the first call alone, and later calls get that one whatever
  // binary they name.
  static const TempDir directory;
  static const std::string copy = [&] {
    // mkdtemp makes a directory that its owner alone can enter.
    chmod(directory.path().c_str(), 0755);
    std::string path = directory.path() + "/" + std::filesystem::path(binary).filename().string();
    std::filesystem::copy_file(binary, path);
    chmod(path.c_str(), 0755);
    return path;
  }();
  return copy;
}

}  // namespace

// Sets the reason only when it returns false. A user other than root needs no switch and passes at
// once.
bool unprivilegedUser(std::string& reason) {
  if (geteuid() != 0) return true;
  if (getpwuid(NOBODY_UID) == nullptr) {
    reason = "the tests run as root and there is no user nobody (uid 65534) to run the program as";
    return false;
  }
  // The temporary directory is gone again after this statement; only its name is needed, to find
  // the parent.
  const std::string probe = TempDir().path();  // its parent is where test directories go
  const std::string parent = std::filesystem::path(probe).parent_path().string();
  if (!reachableByNobody(parent)) {
    reason = "the user nobody cannot enter " + parent + ", where test directories are made";
    return false;
  }
  return true;
}

// An error ends the text just as the end of the input does, and what was read before it is kept.
std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

std::string runUnprivileged(const std::function<std::string()>& task) {
  int result[2];
  if (pipe(result) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(result[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(NOBODY_UID) != 0 || setuid(NOBODY_UID) != 0)) {
      _exit(125);
    }
    const std::string text = task();
    const bool written =
        write(result[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 1);
  }
  // While the parent held this write end open, the read below would never come to an end. Reading
  // comes before waitpid, as a child with more text than the pipe holds would wait for a reader.
  close(result[1]);
  std::string text = readToEnd(result[0]);
  close(result[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<the child failed>";
  return text;
}

// Call it in a forked child only: it changes the environment and the directory of the process and
// never returns. A variable without a value is removed. The changes come before execvp, so a new
// PATH decides where the command is found, and a relative path counts from the new directory. Exit
// status 126 means the directory could not be entered, 127 that the exec failed.
void execInChild(const std::vector<std::string>& command, const std::string& directory,
                 const Environment& environment) {
  for (const auto& [name, value] : environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  if (chdir(directory.c_str()) != 0) _exit(126);
  // The program starts with its standard streams alone, as from a shell,
  // whatever the test runner left open.
  closefrom(3);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

ProgramResult runProgram(const std::string& binary, const std::string& directory,
                         const std::string& input, const ProgramOptions& options) {
  const bool as_nobody = options.unprivileged && geteuid() == 0;
  std::vector<std::string> command = programCommand(as_nobody ? binaryForNobody(binary) : binary);
  command.insert(command.end(), options.args.begin(), options.args.end());
  int to_child[2];
  int from_child[2];
  int err_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(err_child) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.stdin_path.empty()) {
      const int fd = open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0) _exit(124);
      dup2(fd, 0);
      close(fd);
    } else if (options.close_stdin) {
      close(0);
    } else {
      dup2(to_child[0], 0);
    }
    if (options.stdout_path.empty()) {
      dup2(from_child[1], 1);
    } else {
      const int fd = open(options.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) _exit(124);
      dup2(fd, 1);
      close(fd);
    }
    dup2(err_child[1], 2);
    // An ignored signal stays ignored across exec, and this process ignores SIGPIPE further down,
    // so the child sets its own choice either way.
    setDisposition(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (options.nonblocking) {
      for (int fd : {0, 1}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    if (options.stack_limit_kib > 0) {
      const rlim_t bytes = rlim_t{options.stack_limit_kib} * 1024;
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(123);
    }
    for (int fd :
         {to_child[0], to_child[1], from_child[0], from_child[1], err_child[0], err_child[1]}) {
      close(fd);
    }
    // Dropped only after the redirections, so their files are opened with root's rights, while the
    // change of directory that follows is made as nobody.
    if (as_nobody) {
      if (setgroups(0, nullptr) != 0 || setgid(NOBODY_UID) != 0 || setuid(NOBODY_UID) != 0)
        _exit(125);
    }
    execInChild(command, directory, options.environment);
  }
  // With a copy of the child's write ends open here, the loop would never see its output end.
  close(to_child[0]);
  close(from_child[1]);
  close(err_child[1]);
  bool out_open = true;
  bool err_open = true;
  // Nothing is to be read from standard output then. poll skips a negative descriptor, and the
  // loop waits for the errors' end alone.
  if (!options.stdout_path.empty() || options.close_stdout) {
    close(from_child[0]);
    from_child[0] = -1;
    out_open = false;
  }
  // A write larger than the room in the pipe now returns short instead of blocking, which could
  // leave both sides waiting, the child for its output to be read.
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);
  setDisposition(SIGPIPE, SIG_IGN);

  ProgramResult result;
  std::size_t sent = 0;
  int in_fd = to_child[1];
  // With no input the child meets its end at once, whatever the input delay.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto input_from = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(options.input_delay_seconds));
  while (out_open || err_open) {
    const bool input_due = std::chrono::steady_clock::now() >= input_from;
    pollfd fds[3] = {{from_child[0], POLLIN, 0}, {err_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    const double left =
        options.timeout_seconds -
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // Until the input is due, the loop wakes every 10 ms to look at the clock. After that it
    // sleeps for the time left, rounded up: 0.0004 s gives 1 ms, not a poll that returns at once.
    poll(fds, in_fd >= 0 && input_due ? 3 : 2, input_due ? static_cast<int>(left * 1000) + 1 : 10);
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      bool& open = i == 0 ? out_open : err_open;
      if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const std::size_t most = i == 0 ? std::min(options.read_chunk, sizeof buffer) : sizeof buffer;
      const ssize_t got = read(fds[i].fd, buffer, most);
      if (got <= 0) {
        open = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
        if (i == 0 && options.read_pause_seconds > 0) {
          usleep(static_cast<useconds_t>(options.read_pause_seconds * 1e6));
        }
      }
    }
    if (in_fd >= 0 && input_due && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in_fd, input.data() + sent, input.size() - sent);
      if (put > 0) sent += static_cast<std::size_t>(put);
      // A failed write, as when the child has closed its input, only ends the sending; its output
      // is still read. After the last byte, closing gives the child its end of input.
      if (put < 0 || sent == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (from_child[0] >= 0) close(from_child[0]);
  close(err_child[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal is told as a shell tells it: SIGKILL, number 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "webpages-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken permissions away; give them back so all can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}

// An empty file gives an empty string, so a test can tell it from one that cannot be opened.
std::string TempDir::read(const std::string& name) const {
  std::ifstream file(path_ + "/" + name, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace webpages::testing
