// Ctrl-C, resizes and signals at a real terminal: once the menu has shown,
// no key, paste or signal costs the list, and no pager outlives the
// program. Typed as a person types, the instant each prompt shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"

namespace webpages::testing {
namespace {

const std::string CTRL_C = "\x03";

// Waits until the screen shows the menu prompt drawn afresh, a blank line
// above it and nothing typed after it, with the cursor right after it.
::testing::AssertionResult showsAFreshMenuPrompt(PtySession& terminal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const Screen& screen = terminal.display();
    const std::vector<std::string> rows = rowsOf(MENU_PROMPT, screen.columns());
    const std::size_t last_line = MENU_PROMPT.size() - MENU_PROMPT.rfind('\n') - 1;
    const Cursor cursor = screen.cursor();
    const int top = cursor.row - static_cast<int>(rows.size()) + 1;
    bool fresh = top >= 0 && cursor.column == static_cast<int>(last_line) % screen.columns();
    for (std::size_t i = 0; fresh && i < rows.size(); ++i) {
      fresh = screen.row(top + static_cast<int>(i)) == rows[i];
    }
    if (fresh) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << "no fresh menu prompt; the screen:\n"
                                           << screen.picture();
    }
    terminal.pause(std::chrono::milliseconds(10));
  }
}

// Ctrl-C while a listing typed ahead on the count line runs stops it
// at a line end; the list stays whole.
TEST(TerminalSignalsTest, InterruptStopsAListingTypedAheadOnTheCountLine) {
  TempDir dir;
  std::string pages;
  for (int i = 0; i < 100000; ++i) pages += "https://example.com/page" + std::to_string(i) + "\n";
  dir.write("URLs", pages);
  PtySession terminal(dir.path(), {"--no-pager"});
  ASSERT_TRUE(terminal.shows(COUNT));
  terminal.type("100000 p\n");
  ASSERT_TRUE(terminal.shows("page100\r\n"));
  terminal.type(CTRL_C);
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("w https://example.com/page99999\n");
  ASSERT_TRUE(terminal.shows(" is in position 99999 of array."));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("Total:"), std::string::npos);
}

// Commands typed ahead on the count line, read slowly by a terminal that
// delivers little at a time: once their menu prompts show, Ctrl-C stops
// the commands read ahead, as at the menu, and never ends the program.
TEST(TerminalSignalsTest, InterruptOnceTheCommandsOfTheCountLineRun) {
  TempDir dir;
  writePages(dir, 2);
  PtySession terminal(dir.path(), {"--no-pager"});
  ASSERT_TRUE(terminal.shows(COUNT));
  std::string line = "2";
  for (int i = 0; i < 3000; ++i) line += " i http://x.example/" + std::to_string(i);
  terminal.type(line + "\n");
  // The prompts of 3000 commands fill the terminal, which the test reads
  // no further until the Ctrl-C.
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type(CTRL_C);
  ASSERT_TRUE(showsAFreshMenuPrompt(terminal));
  ASSERT_TRUE(terminal.plays({
      {"w http://x.example/2999\n", {onScreen(NOT_IN_LIST), MENU}},
      {"w u1\n", {onScreen(positionAnswer(1)), MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// At the menu and at the URL prompt Ctrl-C drops the line and the
// command waiting for its URL, in the terminal's own line mode too: without
// line editing, at a terminal that can only print, and in a window of one
// row.
TEST(TerminalSignalsTest, InterruptNeverEndsTheMenu) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* term;
    unsigned short rows;
  } cases[] = {
      {"--no-line-editing", {"--no-line-editing"}, "xterm", 30},
      {"TERM=dumb", {}, "dumb", 30},
      {"one row", {}, "xterm", 1},
      {"line editing", {}, "xterm", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("URLs", "http://a.example/\n");
    TerminalOptions options;
    options.term = c.term;
    options.rows = c.rows;
    std::vector<std::string> args = c.args;
    args.emplace_back("--no-pager");
    PtySession terminal(dir.path(), args, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    terminal.type("i http://half");
    ASSERT_TRUE(terminal.shows("http://half"));
    terminal.type(CTRL_C);
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("w\n");
    ASSERT_TRUE(terminal.shows(URL));
    terminal.type(CTRL_C);
    ASSERT_TRUE(terminal.shows(MENU));
    // A command, not the URL of the w dropped.
    terminal.type("x\n");
    ASSERT_TRUE(terminal.shows("PLEASE CHOOSE ONE OF THE AVAILABLE COMMANDS!"));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("http://a.example/\r\n\r\n Total:  1 pages"));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("not in the list"), std::string::npos) << terminal.screen();
    expectModesAsFound(terminal.modes());
  }
}

// Waits until the program `pid` has read every byte typed so far, so that
// a key typed next meets the state the earlier ones put readline in even
// where nothing shows it. Returns false after five seconds.
bool everyKeyRead(pid_t pid) {
  const std::string input = "/proc/" + std::to_string(pid) + "/fd/0";
  const int fd = open(input.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool read_all = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!read_all && std::chrono::steady_clock::now() < deadline) {
    int waiting = -1;
    read_all = ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
    if (!read_all) usleep(1000);
  }
  close(fd);
  return read_all;
}

// At the count prompt Ctrl-C ends the program at once, with the status
// of SIGINT, when it comes in a long paste of answers: also when it
// flushes a line that the program had seen ready and was about to read.
TEST(TerminalSignalsTest, InterruptInAPasteAtTheCountPromptEndsTheProgram) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
    {"--no-line-editing", {"--no-line-editing"}},
#if WEBPAGES_HAVE_READLINE
    {"line editing", {}},
#endif
  };
  std::string paste;
  for (int i = 0; i < 2000; ++i) paste += "0\n";
  for (const auto& c : cases) {
    // The flush meets a line seen ready in some runs only.
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
      TempDir dir;
      PtySession terminal(dir.path(), c.args);
      ASSERT_TRUE(terminal.shows(COUNT));
      terminal.type(paste);
      ASSERT_TRUE(terminal.shows(COUNT));
      terminal.type(CTRL_C);
      ASSERT_EQ(terminal.exitStatus(), 128 + SIGINT) << terminal.screen();
      expectModesAsFound(terminal.modes());
    }
  }
}

// A signal that ends the program ends it at once while the terminal's
// output is stopped (Ctrl-S), at the menu and during a listing, and the
// terminal is left as it was found.
TEST(TerminalSignalsTest, StoppedOutputNeverHoldsUpAnEndingSignal) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string before;  // typed at the menu before the output stops
    std::string shown;   // ... and waited for
    std::string after;   // typed once it has stopped, which the line editor echoes
  } cases[] = {
      {"at the menu", {}, "", "", ""},
      {"at the menu, echoing what is typed", {}, "", "", "w u5"},
      {"without line editing", {"--no-line-editing"}, "", "", "w u5"},
      {"during a listing", {"--no-pager"}, "p\n", "u100\r\n", ""},
  };
  for (const auto& c : cases) {
    for (const int number : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + ", " + strsignal(number));
      TempDir dir;
      writePages(dir, 100000);
      PtySession terminal(dir.path(), c.args);
      ASSERT_TRUE(terminal.opensMenuWith("100000"));
      terminal.type(c.before);
      if (!c.shown.empty()) {
        ASSERT_TRUE(terminal.shows(c.shown));
      }
      terminal.stopOutput(true);
      terminal.type(c.after);
      if (!c.after.empty()) {
        ASSERT_TRUE(everyKeyRead(terminal.pid()));
      }
      terminal.sendSignal(number);
      EXPECT_EQ(terminal.exitStatus(), 128 + number);
      terminal.stopOutput(false);
      expectModesAsFound(terminal.modes());
    }
  }
}

#if WEBPAGES_HAVE_READLINE
// A resize at every step, from many rows to one and back, leaves
// Ctrl-C, the URL prompt and the listing working.
TEST(TerminalSignalsTest, ResizesAtEveryStep) {
  const struct {
    unsigned short from;
    unsigned short to;
  } cases[] = {{40, 1}, {1, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " rows to " + std::to_string(c.to));
    TempDir dir;
    writePages(dir, 3);
    TerminalOptions options;
    options.rows = c.from;
    PtySession terminal(dir.path(), {"--no-pager"}, options);
    ASSERT_TRUE(terminal.opensMenuWith("3"));
    terminal.resize(c.to, 80);
    terminal.type("w\n");
    ASSERT_TRUE(terminal.shows(URL));
    terminal.resize(c.from, 80);
    terminal.type("u");
    ASSERT_TRUE(terminal.shows("u"));
    terminal.resize(c.to, 80);
    terminal.type(CTRL_C);
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.resize(c.from, 80);
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("u2\r\n\r\n Total:  3 pages"));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.resize(c.to, 80);
    terminal.type("m u1\n");
    ASSERT_TRUE(terminal.shows("Yes, it has been seen."));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_EQ(terminal.screen().find(" is in position"), std::string::npos) << terminal.screen();
  }
}

// A bracketed paste that Ctrl-C cuts short runs none of its lines, and
// the Enter after it gives one fresh prompt.
TEST(TerminalSignalsTest, APasteCutShortRunsNoneOfItsLines) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  std::string first = "\x1b[200~";
  std::string rest;
  for (int i = 0; i < 20000; ++i) {
    (i < 10000 ? first : rest) += "i http://p.example/" + std::to_string(i) + "\n";
  }
  rest += "\x1b[201~";
  terminal.type(first + CTRL_C + rest);
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("\n");
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("p\n");
  ASSERT_TRUE(terminal.shows("\r\nhttp://a.example/\r\n\r\n Total:  1 pages"));
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// How many times process `pid` has gone to sleep of its own accord, as it
// does to wait for input or for stopped output; -1 when it is gone.
long sleepsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, field.size(), field) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// Waits until process `pid` has slept `more` times more than `before`.
// Returns false after five seconds.
bool sleptAgain(pid_t pid, long before, long more) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sleepsOf(pid) < before + more) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(1000);
  }
  return true;
}

// How many menu prompts `screen` shows between the last stop and the
// answer to w.
std::size_t promptsAfterTheStop(const std::string& screen) {
  const std::size_t stopped = screen.rfind("Stopped");
  const std::string after =
      screen.substr(stopped, screen.find(onScreen(positionAnswer(0))) - stopped);
  std::size_t prompts = 0;
  for (std::size_t at = after.find(MENU); at != std::string::npos; at = after.find(MENU, at + 1)) {
    ++prompts;
  }
  return prompts;
}

// A Ctrl-Z that comes while the line is drawn again after a resize, held
// up here by output stopped with Ctrl-S, stops the job as the drawing
// ends; after fg the prompt and the line are drawn again, once.
TEST(TerminalSignalsTest, AStopWhileTheLineIsRedrawnIsRedrawnAfterFg) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  TerminalOptions options;
  options.job_control = true;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  terminal.type("w http://a.exam");
  ASSERT_TRUE(terminal.shows("http://a.exam"));
  const pid_t program = childNamed(terminal.pid(), "webpages");
  ASSERT_GT(program, 0);
  ASSERT_TRUE(everyKeyRead(program));
  terminal.stopOutput(true);
  // The program wakes for the resize and sleeps again in its redraw, on
  // the stopped output; it wakes for the Ctrl-Z and sleeps there again.
  long sleeps = sleepsOf(program);
  terminal.resize(24, 150);
  ASSERT_TRUE(sleptAgain(program, sleeps, 1));
  sleeps = sleepsOf(program);
  terminal.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(sleptAgain(program, sleeps, 1));
  terminal.stopOutput(false);
  ASSERT_TRUE(terminal.shows("Stopped"));
  ASSERT_TRUE(terminal.plays({
      {"\n", {MENU + "w http://a.exam"}},  // the shell's fg
      {"ple/\n", {onScreen(positionAnswer(0))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(promptsAfterTheStop(terminal.screen()), 1) << terminal.screen();
}

// Ctrl-C in any state of readline drops the line and draws the menu
// prompt again; the half-typed m is never carried out.
TEST(TerminalSignalsTest, InterruptInAnyStateOfTheLineEditor) {
  const struct {
    const char* name;
    int pages;
    unsigned short rows;
    std::string keys;
    std::string shown;  // what the screen shows once readline is in the state; "" for nothing
  } cases[] = {
      {"a completion's question", 1000, 30, "m u\t\t", "possibilities? (y or n)"},
      {"the list of matches paged", 90, 2, "m u\t\t", "--More--"},
      {"after Esc", 10, 30, "m u5\x1b", ""},
      {"after Ctrl-X", 10, 30, "m u5\x18", ""},
      {"a numeric argument", 10, 30, "m u5\0331", "(arg: 1)"},
      {"a search", 10, 30, "m u5\x12", "reverse-i-search"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePages(dir, c.pages);
    TerminalOptions options;
    options.rows = c.rows;
    PtySession terminal(dir.path(), {"--no-pager"}, options);
    ASSERT_TRUE(terminal.opensMenuWith(std::to_string(c.pages)));
    terminal.type(c.keys);
    if (c.shown.empty()) {
      const pid_t program = childNamed(getpid(), "webpages");
      ASSERT_TRUE(everyKeyRead(program));
    } else {
      ASSERT_TRUE(terminal.shows(c.shown));
    }
    terminal.type(CTRL_C);
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("w u5\n");
    ASSERT_TRUE(terminal.shows(" is in position 5 of array."));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("has been seen"), std::string::npos) << terminal.screen();
  }
}

// Ctrl-C at the question before a long list of matches, or at the list's
// --More--, is Ctrl-C on the half-typed line: its ^C, the line dropped,
// one fresh menu prompt, and the line never drawn again.
TEST(TerminalSignalsTest, InterruptAtTheQuestionsOfAListOfMatches) {
  const struct {
    const char* name;
    std::string keys;   // typed once the question shows; "" for none
    std::string shown;  // what the screen shows then
    std::string cut;    // the row that shows the ^C
  } cases[] = {
      {"the question", "", "", "Display all 151 possibilities? (y or n)^C"},
      {"--More--", "y", "--More--", "^C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string pages;
    for (int i = 1; i <= 151; ++i) pages += "http://" + std::to_string(i) + ".example/\n";
    dir.write("URLs", pages);
    PtySession terminal(dir.path(), {"--no-pager"});
    ASSERT_TRUE(terminal.opensMenuWith("1000"));
    terminal.type("m http://\t");
    ASSERT_TRUE(terminal.shows("possibilities? (y or n)"));
    if (!c.keys.empty()) {
      terminal.type(c.keys);
      ASSERT_TRUE(terminal.shows(c.shown));
    }
    terminal.type(CTRL_C);
    ASSERT_TRUE(showsAFreshMenuPrompt(terminal));
    const std::vector<std::string> rows = terminal.display().transcript();
    ASSERT_GE(rows.size(), 4U);
    EXPECT_EQ(rows[rows.size() - 4], c.cut) << terminal.display().picture();
    EXPECT_EQ(rows[rows.size() - 3], "") << terminal.display().picture();
    const std::string typed_line = rowsOf(MENU_PROMPT + "m http://", 80).back();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), typed_line), 1) << terminal.display().picture();
    terminal.type("w http://5.example/\n");
    ASSERT_TRUE(terminal.shows(" is in position 4 of array."));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("it has"), std::string::npos) << terminal.screen();
  }
}

// A paste that the terminal does not bracket looks like typing: Ctrl-C
// while it is read drops the line and what was read ahead of it, and the
// program stays, with the lines carried out before it stored; what comes
// right after the Ctrl-C is kept. Delivered in pieces, and with the
// default inputrc too, where a terminal that does not take the
// bracketing on sends none. Under load the Ctrl-C meets the read of a
// key in some runs.
TEST(TerminalSignalsTest, InterruptDuringAPasteThatIsNotBracketed) {
  for (const bool bracketing : {false, true}) {
    SCOPED_TRACE(bracketing ? "default inputrc" : "enable-bracketed-paste off");
    TempDir dir;
    dir.write("URLs", "http://a.example/\n");
    dir.write("inputrc", bracketing ? "" : "set enable-bracketed-paste off\n");
    TerminalOptions options;
    options.inputrc = dir.path() + "/inputrc";
    PtySession terminal(dir.path(), {"--no-pager"}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    std::vector<std::string> pieces(10);
    for (int i = 0; i < 200; ++i) {
      pieces[i / 20] += "i http://p.example/" + std::to_string(i) + "\n";
    }
    for (std::size_t i = 0; i < 5; ++i) terminal.type(pieces[i]);
    ASSERT_TRUE(terminal.shows("http://p.example/3"));
    terminal.type(CTRL_C);
    // Each line of the paste begins at a bare menu prompt too: the fresh
    // one comes after the Ctrl-C's answer, the ^C on the line it cut or,
    // on a line not begun, how to leave.
    const std::string leave = HOW_TO_LEAVE.substr(1, HOW_TO_LEAVE.size() - 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (terminal.screen().find("^C") == std::string::npos &&
           terminal.screen().find(leave) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      terminal.pause(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(showsAFreshMenuPrompt(terminal));
    ASSERT_TRUE(terminal.plays({
        {"m http://p.example/0\n", {onScreen(SEEN), MENU}},
    }));
    // The rest of the paste, and the Ctrl-C with a line after it at once.
    for (std::size_t i = 5; i < 9; ++i) terminal.type(pieces[i]);
    ASSERT_TRUE(terminal.shows("http://p.example/103"));
    ASSERT_TRUE(terminal.plays({
        {CTRL_C + "m http://p.example/100\n", {onScreen(SEEN), MENU}},
        {"w http://p.example/199\n", {onScreen(NOT_IN_LIST), MENU}},
        {"w http://a.example/\n", {onScreen(positionAnswer(0)), MENU}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    expectModesAsFound(terminal.modes());
  }
}

#endif

#if WEBPAGES_HAVE_READLINE
// Whatever signal ends the program while less shows a listing ends
// less too, SIGKILL included; the terminal is left as it was found when
// the program could put it back.
TEST(TerminalSignalsTest, NoPagerOutlivesTheProgram) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  for (const int number : {SIGUSR1, SIGALRM, SIGRTMIN + 1, SIGKILL}) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    writePages(dir, 1000);
    TerminalOptions options;
    options.rows = 24;
    options.pager = "less";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1000"));
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("u20"));
    ASSERT_EQ(terminal.processesNamed("less"), 1);
    terminal.sendSignal(number);
    EXPECT_EQ(terminal.exitStatus(), 128 + number) << terminal.screen();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (terminal.processesNamed("less") > 0 && std::chrono::steady_clock::now() < deadline) {
      usleep(10000);
    }
    EXPECT_EQ(terminal.processesNamed("less"), 0);
    if (number != SIGKILL) expectModesAsFound(terminal.modes());
  }
}

// A terminal whose open file description was left non-blocking is
// waited on, with line editing as without: its input, readline's drawing
// of many matches, and the pager's side.
TEST(TerminalSignalsTest, ANonBlockingTerminalIsWaitedOn) {
  for (const bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "line editing" : "--no-line-editing");
    TempDir dir;
    writePages(dir, 3000);
    TerminalOptions options;
    options.non_blocking = true;
    options.rows = 24;
    options.pager = "cat -v";
    // The matches come in one piece, more than the terminal holds.
    dir.write("inputrc", "set page-completions off\n");
    options.inputrc = dir.path() + "/inputrc";
    std::vector<std::string> args;
    if (!editing) args.emplace_back("--no-line-editing");
    PtySession terminal(dir.path(), args, options);
    ASSERT_TRUE(terminal.opensMenuWith("3000"));
    terminal.type("w u5\n");
    ASSERT_TRUE(terminal.shows(" is in position 5 of array."));
    ASSERT_TRUE(terminal.shows(MENU));
    if (editing) {
      terminal.type("m u\t\ty");
      ASSERT_TRUE(terminal.shows("u2999"));
      terminal.type("\x15\n");  // Ctrl-U empties the line
      ASSERT_TRUE(terminal.shows(MENU));
    }
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("u2999\r\n\r\n Total:  3000 pages"));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  }
}

#endif

}  // namespace
}  // namespace webpages::testing
