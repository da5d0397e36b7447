// The program and its pager as a job of an interactive bash on a real
// terminal: Ctrl-Z, fg, bg, kill %1 and signals act on the whole job, the
// shell survives every step with its terminal modes sane, and no process
// of the job is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"

#if WEBPAGES_HAVE_READLINE
namespace webpages::testing {
namespace {

constexpr auto LONG_WAIT = std::chrono::seconds(20);

// The state letter of process `pid` (R, S, T, ...), or 0 when it is gone.
char stateOf(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat_file, text)) return 0;
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '\0' : text[close + 2];
}

// Waits until `done` holds, for LONG_WAIT at most.
template <typename Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + LONG_WAIT;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);
  }
  return true;
}

// `word` quoted for the shell.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// The program's command line for the shell.
std::string programLine() {
  std::string line;
  for (const std::string& word : programCommand(WEBPAGES_BINARY)) {
    line += (line.empty() ? "" : " ") + quoted(word);
  }
  return line;
}

// An interactive bash on a terminal of 24 rows, in a directory that holds
// the page file of 1000 pages u0, u1, ..., with PAGER set to `pager`.
class Shell {
 public:
  explicit Shell(const std::string& pager) : terminal_(start(dir_, pager)) {
    // A prompt of its own, which the echo of the line that sets it does not
    // show, and no history written to the user's home.
    if (terminal_.shows("bash")) terminal_.type("unset HISTFILE; PS1='[$((20+22))]> '\n");
  }

  PtySession& terminal() { return terminal_; }
  const TempDir& dir() const { return dir_; }

  // Waits for the shell's prompt.
  ::testing::AssertionResult prompts() { return terminal_.shows("[42]> "); }

  // Types `line` at the shell's prompt.
  ::testing::AssertionResult runs(const std::string& line) {
    ::testing::AssertionResult prompted = prompts();
    if (prompted) terminal_.type(line + "\n");
    return prompted;
  }

  // Whether the shell still answers a command, with its terminal in line
  // mode and echoing for the commands it runs.
  ::testing::AssertionResult answers() {
    ::testing::AssertionResult ran = runs("stty -a; echo answer-$((6*7))");
    if (!ran) return ran;
    ::testing::AssertionResult answered = terminal_.shows("answer-42");
    if (!answered) return answered;
    const std::string& screen = terminal_.screen();
    // stty's own output, which shows whether or not the line typed was
    // echoed.
    const std::size_t modes = screen.rfind("speed ");
    if (modes == std::string::npos || screen.find("-icanon", modes) != std::string::npos ||
        screen.find("-echo ", modes) != std::string::npos) {
      return ::testing::AssertionFailure() << "the shell's modes are not sane:\n" << screen;
    }
    return ::testing::AssertionSuccess();
  }

  // The program, started by the shell as `line`, opened on the page file;
  // then p, until the pager shows u20.
  ::testing::AssertionResult pages(const std::string& line) {
    ::testing::AssertionResult ran = runs(line);
    if (!ran) return ran;
    ::testing::AssertionResult opened = terminal_.opensMenuWith("1000");
    if (!opened) return opened;
    terminal_.type("p\n");
    return terminal_.shows("u20");
  }

  // The program, run as `line`, sent to the background: started there
  // with &, or stopped with Ctrl-Z at the count prompt and continued there
  // with bg.
  ::testing::AssertionResult sendsToTheBackground(const std::string& line, bool started_there) {
    if (started_there) return runs(line + " &");
    ::testing::AssertionResult ran = runs(line);
    if (!ran) return ran;
    ::testing::AssertionResult counted = terminal_.shows(COUNT);
    if (!counted) return counted;
    terminal_.type("\x1a");  // Ctrl-Z
    ::testing::AssertionResult stopped = terminal_.shows("Stopped");
    if (!stopped) return stopped;
    return runs("bg");
  }

  // Whether no process of the job is left on the terminal.
  bool jobGone() {
    return eventually([this] {
      return terminal_.processesNamed("webpages") == 0 && terminal_.processesNamed("less") == 0 &&
             terminal_.processesNamed("more") == 0;
    });
  }

 private:
  static PtySession start(const TempDir& dir, const std::string& pager) {
    std::string pages;
    for (int i = 0; i < 1000; ++i) pages += "u" + std::to_string(i) + "\n";
    dir.write("URLs", pages);
    TerminalOptions options;
    options.interactive_shell = true;
    options.rows = 24;
    options.pager = pager;
    return PtySession(dir.path(), {}, options);
  }

  TempDir dir_;
  PtySession terminal_;
};

// The program's process, a child of the shell that a Shell runs.
pid_t programOfShell() { return childNamed(childNamed(getpid(), "bash"), "webpages"); }

// Waits until the program of the shell has stopped, as it does in the
// background for want of the terminal. The shell may prompt before its
// child has become the program.
bool programOfShellStopped() {
  return eventually([] {
    const pid_t program = programOfShell();
    return program > 0 && stateOf(program) == 'T';
  });
}

// The less that `program` pages with: the child of its pager's
// supervisor, itself a copy of the program, or of a shell that it runs.
pid_t pagerOf(pid_t program) {
  const pid_t supervisor = childNamed(program, "webpages");
  const pid_t pager = childNamed(supervisor, "less");
  return pager > 0 ? pager : childNamed(childNamed(supervisor, "sh"), "less");
}

// Waits until the pager of `program` has stopped: less stops only once it
// has put the terminal back, and a key typed at the shell before then may
// still reach it.
bool pagerStopped(pid_t program) {
  const pid_t pager = pagerOf(program);
  return pager > 0 && eventually([pager] { return stateOf(pager) == 'T'; });
}

// Ctrl-Z in less, then kill %1, kill -HUP %1 or bg: the shell lives
// on, and after bg, fg brings the pager back.
TEST(JobControlTest, TheShellSurvivesEveryStep) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  for (const std::string step : {"kill %1", "kill -HUP %1", "bg"}) {
    SCOPED_TRACE(step);
    Shell shell("less");
    PtySession& terminal = shell.terminal();
    ASSERT_TRUE(shell.pages(programLine()));
    const pid_t program = programOfShell();
    terminal.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(terminal.shows("Stopped"));
    ASSERT_TRUE(pagerStopped(program));
    ASSERT_TRUE(shell.runs(step));
    std::size_t continued = 0;
    if (step == "bg") {
      // Continued in the background, less touches the terminal at once,
      // and the kernel stops the whole job again. fg comes once it has,
      // as a person's does: a shell that takes the job for running still
      // gives it the terminal but does not continue it.
      ASSERT_TRUE(terminal.shows(" &\r\n"));
      continued = terminal.screen().rfind(" &\r\n");
      ASSERT_TRUE(eventually([program] { return stateOf(program) == 'T'; }));
      ASSERT_TRUE(pagerStopped(program));
    }
    ASSERT_TRUE(shell.answers());
    if (step == "bg") {
      // The shell has said so, before its prompt.
      ASSERT_NE(terminal.screen().find("Stopped", continued), std::string::npos)
          << terminal.screen();
      ASSERT_TRUE(shell.runs("fg"));
      ASSERT_TRUE(terminal.shows("u10"));
      terminal.type("q");
      ASSERT_TRUE(terminal.shows(MENU));
      terminal.type("q\n");
    }
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
    ASSERT_TRUE(shell.runs("exit"));
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// Started by sh -c, Ctrl-Z in less stops the whole job, and fg
// brings it back with the pager redrawn.
TEST(JobControlTest, StartedByAShell) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  Shell shell("less");
  PtySession& terminal = shell.terminal();
  ASSERT_TRUE(shell.pages("sh -c " + quoted(programLine() + "; :")));
  const pid_t program = childNamed(childNamed(childNamed(getpid(), "bash"), "sh"), "webpages");
  terminal.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(terminal.shows("Stopped"));
  ASSERT_TRUE(pagerStopped(program));
  ASSERT_TRUE(shell.answers());
  ASSERT_TRUE(shell.runs("fg"));
  ASSERT_TRUE(terminal.shows("u10"));
  terminal.type("q");
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("w u999\n");
  ASSERT_TRUE(terminal.shows(" is in position 999 of array."));
  terminal.type("q\n");
  EXPECT_TRUE(shell.jobGone());
  EXPECT_TRUE(shell.answers());
}

// Whatever ends the program while less pages, SIGKILL included, ends
// less; the shell gets its terminal back.
TEST(JobControlTest, NoPagerOutlivesTheProgram) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  for (const int number : {SIGUSR1, SIGALRM, SIGKILL}) {
    SCOPED_TRACE(strsignal(number));
    Shell shell("less");
    ASSERT_TRUE(shell.pages(programLine()));
    const pid_t program = programOfShell();
    ASSERT_GT(program, 0);
    kill(program, number);
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
  }
}

// No process of any kind of pager command outlives the program, whatever
// signal ends it, SIGKILL included: a pager the shell forks, one given
// assignments, one that ignores SIGHUP. Under a shell that does no job
// control (bash -c) the terminal gets back the modes it had before the
// program started even after SIGKILL. Each time the shell then gets the
// next line whole, none of its keys taken by a pager left behind. The
// shell of bash -c runs a command of its own after the program, which
// gives the supervisor a moment: one that went on at once could give the
// terminal back before the supervisor has run, which under load it may.
TEST(JobControlTest, NoProcessOfAnyPagerCommandOutlivesTheProgram) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  const struct {
    std::string pager;
    bool under_bash_c;
    std::vector<int> signals;
  } cases[] = {
      {"less; true", false, {SIGTERM, SIGUSR1, SIGKILL}},
      {"LESS=-R less", false, {SIGTERM, SIGUSR1, SIGKILL}},
      {"sh -c \"trap '' HUP; exec less\"", false, {SIGTERM, SIGUSR1, SIGKILL}},
      {"less", true, {SIGKILL}},
      {"more", true, {SIGKILL}},
  };
  for (const auto& c : cases) {
    for (const int number : c.signals) {
      SCOPED_TRACE("PAGER=" + c.pager + (c.under_bash_c ? " under bash -c, " : ", ") +
                   strsignal(number));
      Shell shell(c.pager);
      PtySession& terminal = shell.terminal();
      const std::string line =
          c.under_bash_c ? "bash -c " + quoted(programLine() + "; sleep 1") : programLine();
      ASSERT_TRUE(shell.pages(line));
      const pid_t shell_process = childNamed(getpid(), "bash");
      const pid_t program = c.under_bash_c
                                ? childNamed(childNamed(shell_process, "bash"), "webpages")
                                : childNamed(shell_process, "webpages");
      ASSERT_GT(program, 0);
      kill(program, number);
      EXPECT_TRUE(shell.jobGone());
      EXPECT_TRUE(shell.answers());
      ASSERT_TRUE(shell.runs("echo AL$((1+1))IVE"));
      EXPECT_TRUE(terminal.shows("AL2IVE"));
    }
  }
}

// A SIGTSTP sent to the program alone while it pages stops the whole
// job, and fg brings it back together; after kill -QUIT %1 of a stopped
// job, fg or kill -CONT %1 ends the whole job.
TEST(JobControlTest, TheJobStopsAndEndsTogether) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  {
    SCOPED_TRACE("kill -TSTP to the program");
    Shell shell("less");
    PtySession& terminal = shell.terminal();
    ASSERT_TRUE(shell.pages(programLine()));
    const pid_t program = programOfShell();
    const pid_t pager = pagerOf(program);
    ASSERT_GT(pager, 0);
    kill(program, SIGTSTP);
    ASSERT_TRUE(terminal.shows("Stopped"));
    EXPECT_TRUE(eventually([pager] { return stateOf(pager) == 'T'; })) << stateOf(pager);
    ASSERT_TRUE(shell.answers());
    ASSERT_TRUE(shell.runs("fg"));
    ASSERT_TRUE(terminal.shows("u10"));
    terminal.type("q");
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
  }
  for (const char* resume : {"fg", "kill -CONT %1"}) {
    SCOPED_TRACE(std::string("kill -QUIT %1, then ") + resume);
    Shell shell("less");
    PtySession& terminal = shell.terminal();
    ASSERT_TRUE(shell.pages(programLine()));
    const pid_t program = programOfShell();
    terminal.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(terminal.shows("Stopped"));
    ASSERT_TRUE(pagerStopped(program));
    ASSERT_TRUE(shell.runs("kill -QUIT %1"));
    ASSERT_TRUE(shell.runs(resume));
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
  }
}

// Started in the background, or continued there with bg, the program
// takes nothing of the terminal until fg brings it to the foreground:
// then it prompts and echoes as usual, and the shell's own modes are
// left alone.
TEST(JobControlTest, InTheBackgroundUntilFg) {
  for (const bool started_there : {true, false}) {
    SCOPED_TRACE(started_there ? "started with &" : "Ctrl-Z at the count prompt, then bg");
    Shell shell("less");
    PtySession& terminal = shell.terminal();
    ASSERT_TRUE(shell.sendsToTheBackground(programLine(), started_there));
    ASSERT_TRUE(shell.answers());
    // As a person would, fg once the program has stopped for want of the
    // terminal: bash continues a job with fg only if it knows it stopped,
    // and one that stops as fg comes stays stopped, whatever the program.
    ASSERT_TRUE(programOfShellStopped());
    ASSERT_TRUE(shell.runs("fg"));
    ASSERT_TRUE(terminal.plays({
        {"", {COUNT}},
        {"1000\n", {MENU}},
        {"w u999\n", {"w u999", onScreen(positionAnswer(999)), MENU}},
        {"q\n", {}},
    }));
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
  }
}

// Ctrl-Z in less, fg, and Ctrl-Z again: each stop stops the whole job,
// and the shell gets the terminal back, in order, each time.
TEST(JobControlTest, EveryStopInThePagerStopsTheJob) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  Shell shell("less");
  PtySession& terminal = shell.terminal();
  ASSERT_TRUE(shell.pages(programLine()));
  const pid_t program = programOfShell();
  for (int stop = 1; stop <= 3; ++stop) {
    SCOPED_TRACE(stop);
    // less has drawn the page and asks, as a person waits for.
    ASSERT_TRUE(terminal.shows(":\x1b[K"));
    // And the program, continued with it, has run again and waits for
    // the pager: under load less can redraw long before. A Ctrl-Z that
    // comes sooner drops the SIGCONT and stops the program again by the
    // default action, before it can wait for the pager's stop, and a less
    // that missed that Ctrl-Z reads on.
    ASSERT_TRUE(eventually([program] { return stateOf(program) == 'S'; })) << stateOf(program);
    terminal.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(terminal.shows("Stopped"));
    EXPECT_EQ(stateOf(program), 'T');
    ASSERT_TRUE(pagerStopped(program));
    ASSERT_TRUE(shell.answers());
    ASSERT_TRUE(shell.runs("fg"));
  }
  ASSERT_TRUE(terminal.shows(":\x1b[K"));
  terminal.type("q");
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("q\n");
  EXPECT_TRUE(shell.jobGone());
  EXPECT_TRUE(shell.answers());
}

// A pager slow to stop, which is done with the terminal only some time
// after Ctrl-Z: the shell gets the terminal back once it is, not before.
TEST(JobControlTest, TheShellWaitsForAPagerSlowToStop) {
  TempDir scripts;
  const std::string pager = scripts.path() + "/pager.sh";
  scripts.write("pager.sh",
                "#!/bin/sh\n"
                // Builtins alone, and a wait, which the trapped signal cuts
                // short: no command of it in the foreground, which a stop
                // would stop with the trap waiting for it.
                "trap 'n=0; while [ $n -lt 200000 ]; do n=$((n+1)); done; "
                "echo pager-in-order > /dev/tty; kill -STOP $$' TSTP\n"
                "n=0\n"
                "while [ $n -lt 30 ] && IFS= read -r line; do echo \"$line\"; n=$((n+1)); done\n"
                "while :; do sleep 100 & wait; done\n");
  chmod(pager.c_str(), 0755);
  Shell shell(pager);
  PtySession& terminal = shell.terminal();
  ASSERT_TRUE(shell.pages(programLine()));
  ASSERT_TRUE(terminal.shows("u27"));  // the 30th line
  terminal.type("\x1a");               // Ctrl-Z
  ASSERT_TRUE(terminal.shows("pager-in-order"));
  ASSERT_TRUE(terminal.shows("Stopped"));  // after it
  EXPECT_TRUE(shell.answers());
  ASSERT_TRUE(shell.runs("kill -KILL %1"));
  EXPECT_TRUE(shell.jobGone());
}

// A pager that exits on SIGTSTP instead of stopping, Ctrl-Z while it
// runs on the CPU: it ends just as its supervisor looks whether it has
// stopped, and may be seen as a zombie, which runs no more either. The
// job never stops, and the menu prompt comes back each time.
TEST(JobControlTest, APagerThatExitsOnCtrlZStopsNothing) {
  Shell shell("cat > /dev/null; trap 'exit 0' TSTP; echo pager-ready; while :; do :; done");
  PtySession& terminal = shell.terminal();
  ASSERT_TRUE(shell.runs(programLine()));
  ASSERT_TRUE(terminal.opensMenuWith("1000"));
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE(round);
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("pager-ready"));  // with its trap set
    terminal.type("\x1a");                       // Ctrl-Z
    ASSERT_TRUE(terminal.shows(MENU));
  }
  ASSERT_TRUE(terminal.plays({
      {"w u999\n", {"w u999", onScreen(positionAnswer(999)), MENU}},
      {"q\n", {}},
  }));
  EXPECT_TRUE(shell.jobGone());
  EXPECT_EQ(terminal.screen().find("Stopped"), std::string::npos);
  EXPECT_TRUE(shell.answers());
}

// A pager command whose shell traps SIGTSTP: the shell never stops, but
// waits for the command it runs, which stops. Nothing of the pager runs
// then, so the job stops. At fg the command goes on, and the pager ends
// with it.
TEST(JobControlTest, APagerWhoseShellTrapsCtrlZStops) {
  Shell shell("sh -c 'trap \"exit 0\" TSTP; cat > /dev/null; sleep 1'");
  PtySession& terminal = shell.terminal();
  ASSERT_TRUE(shell.runs(programLine()));
  ASSERT_TRUE(terminal.opensMenuWith("1000"));
  terminal.type("p\n");
  ASSERT_TRUE(eventually([&terminal] { return terminal.processesNamed("sleep") == 1; }));
  terminal.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(terminal.shows("Stopped"));
  ASSERT_TRUE(shell.answers());
  ASSERT_TRUE(shell.runs("fg"));
  ASSERT_TRUE(terminal.plays({
      {"", {MENU}},
      {"w u999\n", {"w u999", onScreen(positionAnswer(999)), MENU}},
      {"q\n", {}},
  }));
  EXPECT_TRUE(shell.jobGone());
  EXPECT_TRUE(shell.answers());
}

// fg of the program started with &, or stopped at the count prompt and
// sent on with bg: the count prompt shows once, on the row the cursor
// stands on, below the command that the shell writes for fg. Started in
// the background, the program writes nothing until it is in front, in
// the terminal's line mode too, where nothing would draw the prompt again.
TEST(JobControlTest, FgShowsTheCountPromptOnce) {
  const struct {
    const char* name;
    bool started_there;
    const char* options;
  } cases[] = {
      {"started with &", true, ""},
      {"started with &, no line editing", true, " --no-line-editing"},
      {"Ctrl-Z at the count prompt, then bg", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell("less");
    PtySession& terminal = shell.terminal();
    ASSERT_TRUE(shell.sendsToTheBackground(programLine() + c.options, c.started_there));
    // fg once it waits in the background for the terminal, as it does
    // until a person gets to type fg.
    ASSERT_TRUE(shell.prompts());
    ASSERT_TRUE(programOfShellStopped());
    terminal.type("fg\n");
    ASSERT_TRUE(terminal.shows(COUNT));
    // A key typed comes after any redraw, which the program makes before
    // it reads one.
    terminal.type("1000");
    ASSERT_TRUE(terminal.shows("1000"));
    const std::string prompt = COUNT_PROMPT.substr(1) + "1000";
    const int row = terminal.display().cursor().row;
    ASSERT_GT(row, 0);
    EXPECT_TRUE(
        terminal.sees(Sight().row(row, prompt).cursorAt(row, static_cast<int>(prompt.size()))));
    EXPECT_EQ(terminal.display().row(row - 1).find("How many"), std::string::npos)
        << terminal.display().picture();
    ASSERT_TRUE(terminal.plays({
        {"\n", {MENU}},
        {"q\n", {}},
    }));
    EXPECT_TRUE(shell.jobGone());
    EXPECT_TRUE(shell.answers());
  }
}

}  // namespace
}  // namespace webpages::testing
#endif
