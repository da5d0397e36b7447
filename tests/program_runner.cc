#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace webpages::testing {

std::vector<std::string> programCommand(const std::string& binary) {
  std::vector<std::string> command;
  if (const char* runner = std::getenv("WEBPAGES_RUNNER")) {
    std::istringstream words(runner);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(binary);
  return command;
}

ProgramResult runProgram(const std::string& binary, const std::string& directory,
                         const std::string& input, const ProgramOptions& options) {
  const std::vector<std::string> command = programCommand(binary);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int to_child[2], from_child[2], err_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(err_child) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(to_child[0], 0);
    if (options.stdout_path.empty()) {
      dup2(from_child[1], 1);
    } else {
      const int fd = open(options.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) _exit(124);
      dup2(fd, 1);
      close(fd);
    }
    dup2(err_child[1], 2);
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    for (int fd :
         {to_child[0], to_child[1], from_child[0], from_child[1], err_child[0], err_child[1]}) {
      close(fd);
    }
    if (options.unprivileged && geteuid() == 0) {
      const gid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  close(err_child[1]);
  bool out_open = true, err_open = true;
  if (!options.stdout_path.empty() || options.close_stdout) {
    close(from_child[0]);
    from_child[0] = -1;
    out_open = false;
  }
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);

  ProgramResult result;
  std::size_t sent = 0;
  int in_fd = to_child[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  const auto start = std::chrono::steady_clock::now();
  while (out_open || err_open) {
    pollfd fds[3] = {{from_child[0], POLLIN, 0}, {err_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    const double left =
        options.timeout_seconds -
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    poll(fds, in_fd >= 0 ? 3 : 2, static_cast<int>(left * 1000) + 1);
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      bool& open = i == 0 ? out_open : err_open;
      if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        open = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in_fd, input.data() + sent, input.size() - sent);
      if (put > 0) sent += static_cast<std::size_t>(put);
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

std::string TempDir::read(const std::string& name) const {
  std::ifstream file(path_ + "/" + name, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace webpages::testing
