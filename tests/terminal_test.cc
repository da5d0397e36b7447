// The program on a real terminal: the test waits for each prompt to appear
// before it types, as a person does, so a prompt left in a buffer hangs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "program_runner.h"

namespace webpages::testing {
namespace {

const std::string kCount = "How many web pages do you want to initialize?  (max:  100000 )  ";
const std::string kMenu = "(p)rint all pages , (q)uit:  ";
const std::string kUrl = "Please enter a URL:    ";
constexpr char kEndOfFile = 0x04;  // Ctrl-D

// One run of the program on a pseudo-terminal.
class Terminal {
 public:
  // Runs the program with `args` on a terminal of 200 columns and 30 lines,
  // wide enough that a prompt and what is typed after it do not wrap,
  // whose TERM is `term`. With `keep_stderr`, standard error goes to a pipe
  // (see errors()) and the program ignores SIGHUP, as under nohup, so that
  // it outlives a hang-up.
  Terminal(const std::string& directory, std::vector<std::string> args, const char* term = "xterm",
           bool keep_stderr = false) {
    editing_ = std::string(term) != "dumb" &&
               std::find(args.begin(), args.end(), "--no-line-editing") == args.end() &&
               WEBPAGES_LINE_EDITING;
    int err[2] = {-1, -1};
    if (keep_stderr && pipe(err) != 0) return;
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 200;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", term, 1);
      // The user's own key bindings stay out of the test.
      setenv("INPUTRC", "/dev/null", 1);
      if (keep_stderr) {
        signal(SIGHUP, SIG_IGN);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
      }
      if (chdir(directory.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(WEBPAGES_BINARY)};
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(WEBPAGES_BINARY, argv.data());
      _exit(127);
    }
    if (keep_stderr) {
      close(err[1]);
      err_fd_ = err[0];
    }
    if (pid_ > 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);  // see type()
    // Held open, so that the terminal's modes can be read after the
    // program has gone.
    if (pid_ > 0) slave_fd_ = open(ptsname(fd_), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
    if (err_fd_ >= 0) close(err_fd_);
    if (slave_fd_ >= 0) close(slave_fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the terminal until `text` has appeared after what earlier waits
  // saw, or five seconds pass. Returns false on timeout.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen_.find(text, seen_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd poll_fd{fd_, POLLIN, 0};
      if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(got));
    }
    seen_ = screen_.find(text, seen_) + text.size();
    // The line editor takes the terminal out of line mode once the prompt
    // is out; keys typed before then would meet line mode instead, which a
    // person, slower than this test, never sees.
    while (editing_ && (modes().c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(1000);
    }
    return true;
  }

  // Types `keys`, reading what the program writes meanwhile: a long paste
  // fills the terminal's buffers both ways, and the program echoes it.
  void type(const std::string& keys) {
    std::size_t typed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (typed < keys.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_, POLLIN | POLLOUT, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      if (ready.revents & POLLIN) {
        char buffer[4096];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
      }
      if (ready.revents & POLLOUT) {
        const std::size_t chunk = std::min<std::size_t>(keys.size() - typed, 1024);
        const ssize_t put = write(fd_, keys.data() + typed, chunk);
        if (put > 0) typed += static_cast<std::size_t>(put);
      }
    }
    ASSERT_EQ(typed, keys.size());
  }

  // Waits for the program to end; returns its exit status, 128 + the signal
  // that ended it, or -1.
  int exitStatus() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      char buffer[4096];
      // Drains what the program wrote, without waiting: the terminal
      // stays open on this side.
      for (pollfd ready{fd_, POLLIN, 0};
           fd_ >= 0 && poll(&ready, 1, 0) > 0 && read(fd_, buffer, sizeof buffer) > 0;) {
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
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
  std::string errors() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(err_fd_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  // The terminal's modes, as the program left them.
  termios modes() const {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_fd_, &t), 0);
    return t;
  }

  const std::string& screen() const { return screen_; }

 private:
  int fd_ = -1;
  int err_fd_ = -1;
  int slave_fd_ = -1;
  bool editing_ = false;  // the program edits lines
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

void plainSession(bool dumb);

// Without line editing the terminal's own line mode reads the lines: when
// it is turned off, and on a terminal that can do no more than print.
TEST(TerminalTest, SessionAtAPlainTerminal) {
  for (const bool dumb : {false, true}) {
    SCOPED_TRACE(dumb ? "TERM=dumb" : "--no-line-editing");
    plainSession(dumb);
  }
}

void plainSession(bool dumb) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\nhttp://b.example/\n");
  Terminal terminal(
      dir.path(), dumb ? std::vector<std::string>{} : std::vector<std::string>{"--no-line-editing"},
      dumb ? "dumb" : "xterm");
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type("2\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("p\n");
  ASSERT_TRUE(terminal.waitFor("http://b.example/")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("Total:  2 pages")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("w\n");
  ASSERT_TRUE(terminal.waitFor(kUrl)) << terminal.screen();
  terminal.type("http://a.example/\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 0 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Ctrl-D in the middle of a line hands over the line so far; it is not
  // lost, and the program waits for the rest of the word.
  terminal.type("i http://c.example/");
  terminal.type(std::string(1, kEndOfFile));
  ASSERT_TRUE(terminal.waitFor(kUrl)) << terminal.screen();
  terminal.type(" w http://c.example/\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 2 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Ctrl-D at the start of a line ends the input.
  terminal.type(std::string(1, kEndOfFile));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

#if WEBPAGES_LINE_EDITING
const std::string kLeft = "\x1b[D";
const std::string kUp = "\x1b[A";

// Editing keys, history and completion, typed as a person types them.
TEST(TerminalTest, LineEditing) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\nhttp://b.example/long/path?q=1\n");
  Terminal terminal(dir.path(), {});
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type("2\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // A typo mended: the cursor goes back five places and a letter goes in.
  terminal.type("w http://a.exmple/");
  for (int i = 0; i < 5; ++i) terminal.type(kLeft);
  terminal.type("a\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 0 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // An insert, then the line before it recalled.
  terminal.type("i http://c.example/\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type(kUp + kUp + "\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 0 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Tab completes the stored URL, punctuation and all.
  terminal.type("w http://b\t\n");
  ASSERT_TRUE(terminal.waitFor(" is in position 1 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // At the URL prompt too, and for a URL inserted in this run.
  terminal.type("m\n");
  ASSERT_TRUE(terminal.waitFor(kUrl)) << terminal.screen();
  terminal.type("http://c\t\n");
  ASSERT_TRUE(terminal.waitFor("Yes, it has been seen.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  // Enter alone shows the prompt again.
  terminal.type("\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type(std::string(1, kEndOfFile));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// Many lines at once, as a paste gives them, and a line of 1 MiB, longer than any
// URL, answered as through a pipe.
TEST(TerminalTest, PastedLines) {
  TempDir dir;
  Terminal terminal(dir.path(), {});
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  std::string paste = "1\n";
  for (int i = 0; i < 300; ++i) paste += "i http://example.org/" + std::to_string(i) + "\n";
  paste += "w http://example.org/299\n";
  terminal.type(paste);
  ASSERT_TRUE(terminal.waitFor(" is in position 299 of array.")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("i " + std::string(1 << 20, 'x') + "\n");
  ASSERT_TRUE(terminal.waitFor("A URL CAN HAVE AT MOST 999 CHARACTERS!")) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// Ctrl-C ends the program as SIGINT ends it, and the terminal gets its
// echo and line mode back.
TEST(TerminalTest, InterruptRestoresTheTerminal) {
  TempDir dir;
  Terminal terminal(dir.path(), {});
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type("3\n");
  ASSERT_TRUE(terminal.waitFor(kMenu)) << terminal.screen();
  terminal.type("i half-typed");
  ASSERT_TRUE(terminal.waitFor("half-typed")) << terminal.screen();
  terminal.type("\x03");  // Ctrl-C
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT) << terminal.screen();
  const termios modes = terminal.modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
}
#endif

TEST(TerminalTest, EndOfInputAtTheCountPrompt) {
  TempDir dir;
  Terminal terminal(dir.path(), {});
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.type(std::string(1, kEndOfFile));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

void hangUp(const char* mode);

// A terminal that goes away while the program waits fails its reads, with
// line editing and without.
TEST(TerminalTest, AHangUpIsAReadError) {
  for (const char* mode : {"--no-line-editing", "--file=URLs"}) {
    SCOPED_TRACE(mode);
    hangUp(mode);
  }
}

void hangUp(const char* mode) {
  TempDir dir;
  Terminal terminal(dir.path(), {mode}, "xterm", true);
  ASSERT_TRUE(terminal.waitFor(kCount)) << terminal.screen();
  terminal.hangUp();
  EXPECT_EQ(terminal.exitStatus(), 1);
  EXPECT_EQ(terminal.errors(), "webpages: read error: Input/output error\n");
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

}  // namespace
}  // namespace webpages::testing
