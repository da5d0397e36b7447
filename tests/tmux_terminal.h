// The program in a window of tmux, a terminal that rewraps its lines when
// the window is resized, as most terminals do and libvterm does not: for
// what stays on the screen after a resize.
#ifndef WEBPAGES_TESTS_TMUX_TERMINAL_H_
#define WEBPAGES_TESTS_TMUX_TERMINAL_H_

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "terminal_screen.h"

#ifndef WEBPAGES_BINARY
#error "WEBPAGES_BINARY must be defined by the build"
#endif

namespace webpages::testing {

// Runs tmux with `args` and returns what it wrote on standard output.
inline std::string tmuxOutput(const std::vector<std::string>& args) {
  int out[2] = {-1, -1};
  if (pipe(out) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    std::vector<std::string> all = {"tmux"};
    all.insert(all.end(), args.begin(), args.end());
    argv.reserve(all.size() + 1);
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("tmux", argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

class TmuxTerminal {
 public:
  // Starts the program in `directory`, with `args`, in a window of `rows`
  // and `columns`, TERM=xterm and no inputrc of the user's.
  TmuxTerminal(const TempDir& directory, const std::vector<std::string>& args, int rows,
               int columns)
      : socket_(directory.path() + "/tmux.socket") {
    // No status line: the window is the program's alone.
    directory.write("tmux.conf", "set-option -g status off\n");
    const std::string size[] = {"-x", std::to_string(columns), "-y", std::to_string(rows)};
    const std::string environment[] = {
        "env",   "-u", "LANG",           "-u",         "LC_ALL",           "-u",
        "PAGER", "-u", "WEBPAGES_PAGER", "TERM=xterm", "INPUTRC=/dev/null"};
    std::vector<std::string> command = {
        "-S",          socket_, "-f", directory.path() + "/tmux.conf",
        "new-session", "-d",    "-c", directory.path()};
    command.insert(command.end(), std::begin(size), std::end(size));
    command.insert(command.end(), std::begin(environment), std::end(environment));
    const std::vector<std::string> program = programCommand(WEBPAGES_BINARY);
    command.insert(command.end(), program.begin(), program.end());
    command.insert(command.end(), args.begin(), args.end());
    tmuxOutput(command);
  }
  ~TmuxTerminal() { tmuxOutput({"-S", socket_, "kill-server"}); }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Types `keys`, a line feed as Enter.
  void type(const std::string& keys) const {
    std::size_t start = 0;
    for (std::size_t end = keys.find('\n');; end = keys.find('\n', start)) {
      const std::string part = keys.substr(start, end - start);
      if (!part.empty()) tmuxOutput({"-S", socket_, "send-keys", "-l", "--", part});
      if (end == std::string::npos) break;
      tmuxOutput({"-S", socket_, "send-keys", "Enter"});
      start = end + 1;
    }
  }

  void resize(int rows, int columns) const {
    tmuxOutput({"-S", socket_, "resize-window", "-x", std::to_string(columns), "-y",
                std::to_string(rows)});
  }

  // Every line the window has shown, its history first, as Screen::row()
  // gives them, up to the last that shows anything or the cursor's.
  std::vector<std::string> transcript() const {
    std::istringstream text(tmuxOutput({"-S", socket_, "capture-pane", "-p", "-S", "-"}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(withoutTrailingBlanks(line));
    std::istringstream where(
        tmuxOutput({"-S", socket_, "display-message", "-p", "#{history_size} #{cursor_y}"}));
    std::size_t history = 0;
    std::size_t row = 0;
    where >> history >> row;
    while (lines.size() > history + row + 1 && lines.back().empty()) lines.pop_back();
    return lines;
  }

  Cursor cursor() const {
    std::istringstream text(
        tmuxOutput({"-S", socket_, "display-message", "-p", "#{cursor_y} #{cursor_x}"}));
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
  std::string socket_;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TMUX_TERMINAL_H_
