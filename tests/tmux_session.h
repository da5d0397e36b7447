// The program in a tmux window: a terminal that rewraps its lines when the
// window changes width, as most terminal emulators do, and whose screen
// the test reads back row by row.
#ifndef WEBPAGES_TESTS_TMUX_SESSION_H_
#define WEBPAGES_TESTS_TMUX_SESSION_H_

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"

namespace webpages::testing {

// Whether tmux can be run here.
inline bool tmuxIsInstalled() {
  const char* const path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t colon = std::min(rest.find(':', start), rest.size());
    if (access((rest.substr(start, colon - start) + "/tmux").c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

// One tmux server of the test's own, with one window that runs `command`
// (words, run without a shell) in `directory`, `columns` by `rows`. The
// server goes with this object.
class TmuxSession {
 public:
  TmuxSession(const std::string& directory, const std::vector<std::string>& command, int columns,
              int rows)
      : directory_(directory), socket_(directory + "/tmux.socket") {
    std::vector<std::string> words = {
        "new-session",        "-d", "-s", "t", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "--"};
    words.insert(words.end(), command.begin(), command.end());
    started_ = run(words).has_value();
  }
  ~TmuxSession() { static_cast<void>(run({"kill-server"})); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Types `keys` as they are, byte for byte.
  void type(const std::string& keys) {
    static_cast<void>(run({"send-keys", "-t", "t", "-l", keys}));
  }

  // Gives the window a new size; tmux rewraps what it shows.
  void resize(int columns, int rows) {
    static_cast<void>(run(
        {"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)}));
  }

  // The rows the window has shown, top to bottom, those scrolled into its
  // history included (tmux keeps the cursor's row as it rewraps, and puts
  // the rows that no longer fit above it there), without the blanks at
  // their ends and without the empty rows below the last that shows
  // anything.
  std::vector<std::string> rows() {
    std::vector<std::string> rows;
    const std::optional<std::string> captured = run({"capture-pane", "-p", "-S", "-", "-t", "t"});
    if (!captured) return rows;
    std::string row;
    for (const char c : *captured) {
      if (c != '\n') {
        row += c;
        continue;
      }
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      row.clear();
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // Waits until the window has shown `expected` (as rows() gives them), for
  // five seconds at most. Returns the rows last seen.
  std::vector<std::string> waitForRows(const std::vector<std::string>& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> seen = rows();
    while (seen != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = rows();
    }
    return seen;
  }

  // Waits until some row of the window holds `text`, for five seconds at
  // most. Returns whether one did.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      for (const std::string& row : rows()) {
        if (row.find(text) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  // Runs tmux with `words` on this session's server; its standard output,
  // or std::nullopt when it failed.
  std::optional<std::string> run(const std::vector<std::string>& words) const {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
      std::vector<std::string> command = {"tmux", "-S", socket_, "-f", "/dev/null"};
      command.insert(command.end(), words.begin(), words.end());
      // A test run inside tmux has TMUX set, which names another server.
      execInChild(command, directory_, {{"TMUX", std::nullopt}});
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      return std::nullopt;
    }
    return text;
  }

  std::string directory_;
  std::string socket_;
  bool started_ = false;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TMUX_SESSION_H_
