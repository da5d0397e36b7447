// Behaviours at a terminal that a fault once broke while every other test
// passed: each test here was seen to fail with that fault put in by hand.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"

namespace webpages::testing {
namespace {

// A session that waits for what never comes ends at its deadline, its
// program killed, and the test says why rather than waiting for the
// suite's time limit.
TEST(FaultTest, ASessionPastItsDeadlineFailsAndSaysSo) {
  EXPECT_NONFATAL_FAILURE(
      {
        TempDir dir;
        TerminalOptions options;
        options.deadline = std::chrono::seconds(2);
        PtySession terminal(dir.path(), {}, options);
        // The program waits at the count prompt for an answer never typed.
        terminal.waitFor(MENU, std::chrono::seconds(10));
        terminal.exitStatus();
      },
      "ran past its deadline of 2 seconds");
}

#if WEBPAGES_HAVE_READLINE
// After Ctrl-C at the menu, on a typed line or an empty one, Ctrl-D still
// ends the program: the interrupt is told once, and forgotten.
TEST(FaultTest, EndOfInputAfterAnInterruptAtTheMenu) {
  const struct {
    std::string name;
    std::vector<Step> steps;
  } cases[] = {
      {"on an empty line", {{"\x03", {onScreen(HOW_TO_LEAVE), MENU}}}},
      // The line stays, and the next prompt comes below it; readline may
      // draw the line once more before that.
      {"on a typed line",
       {{"i http://half", {"http://half"}}, {"\x03", {"http://half\r\n", MENU}}}},
      {"at the URL prompt",
       {{"i\n", {URL}}, {"http://half", {"http://half"}}, {"\x03", {"http://half\r\n", MENU}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("URLs", "http://a.example/\n");
    PtySession terminal(dir.path(), {});
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    ASSERT_TRUE(terminal.plays(c.steps));
    terminal.type(std::string(1, END_OF_FILE));
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  }
}

// At a UTF-8 terminal a valid character is listed as it is, whichever
// byte it holds at the edges of the decoder's ranges: ÿ is C3 BF.
TEST(FaultTest, ValidCharactersAreListedAsTheyAre) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const std::vector<std::string> urls = {
      "http://x/\xc3\xbf",           // U+00FF, the last byte at its highest
      "http://x/\xc2\x80\xc2\xa0x",  // U+0080 is a control; U+00A0 within is not
      "http://x/\xdf\xbf",           // U+07FF
      "http://x/\xe0\xa0\x80",       // U+0800, the lowest after E0
      "http://x/\xed\x9f\xbb",       // U+D7FB, the last assigned below ED A0
      "http://x/\xef\xbf\xbd",       // U+FFFD
      "http://x/\xf0\x90\x80\x80",   // U+10000, the lowest after F0
      "http://x/\xf4\x8f\xbf\xbd",   // U+10FFFD, private use, near the top
  };
  std::vector<std::string> shown = urls;
  shown[1] = "http://x/\\302\\200\xc2\xa0x";
  TempDir dir;
  std::string text;
  for (const std::string& url : urls) text += url + "\n";
  dir.write("URLs", text);
  TerminalOptions options;
  options.lang = "C.UTF-8";
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith(std::to_string(urls.size())));
  ASSERT_TRUE(terminal.plays({{"p\n", {onScreen(listing(shown)), MENU}}}));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// A page file of `count` URLs long enough that their listing fills a
// pipe, with the URLs.
std::vector<std::string> writeLongPages(const TempDir& dir, int count) {
  std::vector<std::string> urls;
  std::string text;
  urls.reserve(count);
  for (int i = 0; i < count; ++i) {
    urls.push_back("https://slow-pager.example/listing/page-" + std::to_string(i));
    text += urls.back() + "\n";
  }
  dir.write("URLs", text);
  return urls;
}

// A pager that falls behind, stopped, or signalled meanwhile still gets
// the whole listing, its total included, and the menu comes back after it.
TEST(FaultTest, APagerThatFallsBehindGetsTheWholeListing) {
  const struct {
    std::string name;
    std::string command;  // of the recording pager
    int signal;           // sent to the program while the pager sleeps, or 0
    bool stop_pager;      // the pager is stopped, then continued
  } cases[] = {
      {"falls behind", "sleep 1; cat", 0, false},
      {"a resize meanwhile", "sleep 1; cat", SIGWINCH, false},
      {"stopped and continued", "echo $$ > pager.pid; sleep 1; exec cat", 0, true},
  };
  constexpr int PAGES = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::vector<std::string> urls = writeLongPages(dir, PAGES);
    TerminalOptions options;
    options.rows = 20;
    options.pager = recordingPager(dir, "cd '" + dir.path() + "'; " + c.command);
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith(std::to_string(PAGES)));
    terminal.type("p\n");
    ASSERT_TRUE(terminal.shows("p\r\n"));
    if (c.stop_pager) {
      bool started = false;
      for (int tries = 0; tries < 500 && !started; ++tries) {
        started = dir.read("pager.pid") != "<missing>" && !dir.read("pager.pid").empty();
        if (!started) terminal.pause(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(started);
      // The pager's whole group, as Ctrl-Z in it would stop it.
      const pid_t group = getpgid(std::stoi(dir.read("pager.pid")));
      ASSERT_GT(group, 0);
      kill(-group, SIGSTOP);
      terminal.pause(std::chrono::milliseconds(300));
      kill(-group, SIGCONT);
    }
    // The signal comes again and again while the pager sleeps, so that
    // some of them meet the program waiting on the pager's full pipe.
    for (int i = 0; c.signal != 0 && i < 8; ++i) {
      terminal.sendSignal(c.signal);
      terminal.pause(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
    const std::string recorded = dir.read("recorded");
    EXPECT_EQ(recorded.size(), listing(urls).size());
    EXPECT_TRUE(recorded == listing(urls)) << recorded.substr(recorded.size() - 200);
  }
}

// Reads of a terminal that has gone fail, and the program ends with a
// read error wherever it waits, rather than trying the read again: also
// when a resize interrupted a read before, which leaves errno at EINTR.
TEST(FaultTest, AHangUpAtEachPromptEndsTheProgram) {
  const struct {
    std::string name;
    bool resize;              // the window is resized at the menu first
    std::vector<Step> steps;  // after the menu prompt
  } cases[] = {
      {"at the menu", false, {}},
      {"on a typed line", false, {{"i http://half", {"http://half"}}}},
      {"at the URL prompt", false, {{"i\n", {URL}}}},
      {"after a resize", true, {{"i http://half", {"http://half"}}}},
      {"just after a Ctrl-C", false, {{"\x03", {onScreen(HOW_TO_LEAVE), MENU}}}},
      {"after a Ctrl-C",
       false,
       {{"\x03", {onScreen(HOW_TO_LEAVE), MENU}}, {"i http://half", {"http://half"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalOptions options;
    options.keep_stderr = true;
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    if (c.resize) {
      // The program waits for a key by the time the signal comes.
      terminal.pause(std::chrono::milliseconds(200));
      terminal.resize(options.rows, options.columns - 10);
    }
    ASSERT_TRUE(terminal.plays(c.steps));
    terminal.hangUp();
    EXPECT_EQ(terminal.exitStatus(), 1);
    const std::string errors = terminal.errors();
    EXPECT_TRUE(errors == "webpages: read error: Input/output error\n" ||
                errors == "webpages: write error: Input/output error\n")
        << errors;
  }
}

// Two stored URLs of `length` bytes that differ only in their last byte,
// after a prefix of their own: "p<length>-xxx...a" and "...b".
std::string pairOfLength(std::size_t length, char last) {
  std::string url = "p" + std::to_string(length) + "-";
  url.resize(length - 1, 'x');
  return url + last;
}

// Tab, then Tab again to list the matches, for pairs of URLs of every
// length around the sizes that malloc() rounds to: each match is copied
// whole, its terminating NUL within what was allocated (the sanitize
// preset catches a byte short).
TEST(FaultTest, MatchesOfEveryLengthAreListed) {
  constexpr std::size_t SHORTEST = 6;
  constexpr std::size_t LONGEST = 140;
  TempDir dir;
  std::string text;
  for (std::size_t length = SHORTEST; length <= LONGEST; ++length) {
    text += pairOfLength(length, 'a') + "\n" + pairOfLength(length, 'b') + "\n";
  }
  dir.write("URLs", text);
  TerminalOptions options;
  options.columns = 400;  // the longest line does not wrap
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith(std::to_string(2 * (LONGEST - SHORTEST + 1))));
  for (std::size_t length = SHORTEST; length <= LONGEST; ++length) {
    SCOPED_TRACE(length);
    const std::string prefix = "p" + std::to_string(length) + "-";
    ASSERT_TRUE(terminal.plays({
        {"m " + prefix + "\t", {pairOfLength(length, 'a').substr(0, length - 1)}},
        {"\t", {pairOfLength(length, 'a'), pairOfLength(length, 'b')}},
        {"b\n", {onScreen(SEEN), MENU}},
    }));
  }
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// Ctrl-C with the cursor on an earlier row of a line that wraps: the line
// stays whole on screen, and the next prompt comes below it after one
// blank row, as after a line ended with Enter.
TEST(FaultTest, AnInterruptOnAWrappedLineKeepsTheBlankRowAfterIt) {
  TempDir dir;
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  const std::string xs(300, 'x');
  // The screen: a blank row, the count prompt and its answer, a blank row
  // and the menu prompt on two rows, the second of which the line starts
  // on, after 16 columns.
  ASSERT_TRUE(terminal.plays({
      {"i " + xs, {}, Sight().only("i " + xs)},
      // Ctrl-A moves the cursor back to the line's start, on the first row.
      {"\x01", {}, Sight().cursorAt(4, 16)},
      // Then Ctrl-C: readline draws the line again over the terminal's ^C,
      // the line ends at its last x, and the next prompt follows.
      {"\x03", {}, Sight().only("i " + xs + "\n" + MENU_PROMPT)},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// A window of no columns or no rows tells no size, and a listing is
// written without dividing by it; in a window of one row and five columns
// a long listing is paged.
TEST(FaultTest, ListingsInWindowsOfNoWidthOrOneColumn) {
  const struct {
    unsigned short rows;
    unsigned short columns;
    bool paged;
  } cases[] = {
      {30, 0, false},
      {0, 80, false},
      {1, 5, true},
  };
  constexpr int PAGES = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    TempDir dir;
    const std::vector<std::string> urls = writePages(dir, PAGES);
    TerminalOptions options;
    options.rows = c.rows;
    options.columns = c.columns;
    options.pager = recordingPager(dir, "cat");
    PtySession terminal(dir.path(), {}, options);
    // readline takes a window of no size for one of 80 columns, and wraps
    // the menu prompt before its last words.
    const std::string menu = "(q)uit:  ";
    ASSERT_TRUE(
        terminal.plays({{"", {COUNT}}, {std::to_string(PAGES) + "\n", {menu}}, {"p\n", {menu}}}));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    EXPECT_EQ(dir.read("recorded"), c.paged ? listing(urls) : "<missing>");
  }
}
#endif

}  // namespace
}  // namespace webpages::testing
