// The program in a window of tmux, a terminal that rewraps its lines when
// the window is resized, as most terminals do and libvterm does not: for
// what stays on the screen after a resize.
#ifndef WEBPAGES_TESTS_TMUX_TERMINAL_H_
#define WEBPAGES_TESTS_TMUX_TERMINAL_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"
#include "terminal_screen.h"

#ifndef WEBPAGES_BINARY
#error "WEBPAGES_BINARY must be defined by the build"
#endif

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

// One tmux server of the test's own, with one window that runs the
// program. The server goes with this object.
class TmuxTerminal {
 public:
  // Starts the program in `directory`, with `args`, in a window of `rows`
  // and `columns`, with the environment a PtySession gives it: TERM=xterm,
  // no inputrc of the user's, no pager, LANG `lang` (unset when empty).
  TmuxTerminal(const TempDir& directory, const std::vector<std::string>& args, int rows,
               int columns, const std::string& lang = "")
      : directory_(directory.path()),
        socket_(directory.path() + "/tmux.socket"),
        columns_(columns) {
    // No status line: the window is the program's alone.
    directory.write("tmux.conf", "set-option -g status off\n");
    std::vector<std::string> command = {
        "-f", directory_ + "/tmux.conf", "new-session", "-d", "-x", std::to_string(columns),
        "-y", std::to_string(rows),      "env"};
    TerminalOptions options;
    options.lang = lang;
    // env takes its options before the first setting.
    std::vector<std::string> settings;
    for (const auto& [name, value] : environmentFor(options)) {
      if (value) {
        settings.push_back(name + "=" + *value);
      } else {
        command.insert(command.end(), {"-u", name});
      }
    }
    command.insert(command.end(), settings.begin(), settings.end());
    const std::vector<std::string> program = programCommand(WEBPAGES_BINARY);
    command.insert(command.end(), program.begin(), program.end());
    command.insert(command.end(), args.begin(), args.end());
    started_ = run(command).has_value();
  }
  ~TmuxTerminal() { static_cast<void>(run({"kill-server"})); }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Whether tmux started the window.
  bool started() const { return started_; }

  // Types `keys`, a line feed as Enter.
  void type(const std::string& keys) const {
    std::size_t start = 0;
    for (std::size_t end = keys.find('\n');; end = keys.find('\n', start)) {
      const std::string part = keys.substr(start, end - start);
      if (!part.empty()) static_cast<void>(run({"send-keys", "-l", "--", part}));
      if (end == std::string::npos) break;
      static_cast<void>(run({"send-keys", "Enter"}));
      start = end + 1;
    }
  }

  // Gives the window a new size; tmux rewraps what it shows. Returns once
  // the program's terminal has the new size too, or after five seconds:
  // tmux rewraps at once but may tell the terminal up to a quarter of a
  // second later, and a key typed meanwhile would reach a program that
  // cannot know the width it is drawn at, as no person's terminal does.
  void resize(int rows, int columns) {
    columns_ = columns;
    static_cast<void>(
        run({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)}));
    std::string tty = run({"display-message", "-p", "#{pane_tty}"}).value_or("");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    const int terminal = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    winsize size{};
    while (ioctl(terminal, TIOCGWINSZ, &size) == 0 &&
           (size.ws_row != rows || size.ws_col != columns) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(terminal);
  }

  // Answers the count prompt with `count` once it shows, then waits for
  // the menu prompt.
  ::testing::AssertionResult opensMenuWith(const std::string& count) const {
    ::testing::AssertionResult counted = endsWith(rowsOf(COUNT_PROMPT, columns_));
    if (!counted) return counted;
    type(count + "\n");
    return endsWith(rowsOf(COUNT_PROMPT + count + "\n" + MENU_PROMPT, columns_));
  }

  // Every line the window has shown, its history first, as Screen::row()
  // gives them, up to the last that shows anything or the cursor's.
  std::vector<std::string> transcript() const {
    std::istringstream text(run({"capture-pane", "-p", "-S", "-"}).value_or(""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(withoutTrailingBlanks(line));
    std::istringstream where(
        run({"display-message", "-p", "#{history_size} #{cursor_y}"}).value_or(""));
    std::size_t history = 0;
    std::size_t row = 0;
    where >> history >> row;
    while (lines.size() > history + row + 1 && lines.back().empty()) lines.pop_back();
    return lines;
  }

  Cursor cursor() const {
    std::istringstream text(run({"display-message", "-p", "#{cursor_y} #{cursor_x}"}).value_or(""));
    Cursor at;
    text >> at.row >> at.column;
    return at;
  }

  // Waits up to five seconds until the transcript's last lines are
  // `lines`; a failure shows the whole of it.
  ::testing::AssertionResult endsWith(const std::vector<std::string>& lines) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> shown;
    while (true) {
      shown = transcript();
      if (shown.size() >= lines.size() &&
          std::equal(lines.begin(), lines.end(),
                     shown.end() - static_cast<std::ptrdiff_t>(lines.size()))) {
        return ::testing::AssertionSuccess();
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto joined = [](const std::vector<std::string>& rows) {
      std::string text;
      for (const std::string& row : rows) text += row + "|";
      return text;
    };
    return ::testing::AssertionFailure() << "the window's lines, each ended with |, end not in\n"
                                         << joined(lines) << "\nbut are\n"
                                         << joined(shown);
  }

 private:
  // Runs tmux with `words` on this window's server; its standard output,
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
      std::vector<std::string> command = {"tmux", "-S", socket_};
      command.insert(command.end(), words.begin(), words.end());
      // A test run inside tmux has TMUX set, which names another server.
      execInChild(command, directory_, {{"TMUX", std::nullopt}});
    }
    close(out[1]);
    std::string text = readToEnd(out[0]);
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
  int columns_;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TMUX_TERMINAL_H_
