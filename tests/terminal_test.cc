// The program on a real terminal: the test waits for each prompt to appear
// before it types, as a person does, so a prompt left in a buffer hangs it,
// and types the instant the prompt shows, so a key that meets the terminal
// before the program is ready for it is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"
#include "tmux_terminal.h"

namespace webpages::testing {
namespace {

// What every input error begins with.
const std::string INPUT_ERROR = UNKNOWN_COMMAND.substr(2, UNKNOWN_COMMAND.find(':') - 2);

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
  TerminalOptions options;
  options.term = dumb ? "dumb" : "xterm";
  PtySession terminal(
      dir.path(), dumb ? std::vector<std::string>{} : std::vector<std::string>{"--no-line-editing"},
      options);
  ASSERT_TRUE(terminal.opensMenuWith("2"));
  ASSERT_TRUE(terminal.plays({
      // The echo of what was typed, the line end after the command, then
      // the listing and the next prompt, and nothing else.
      {"p\n",
       {},
       Sight().only("p\n\n" + listing({"http://a.example/", "http://b.example/"}) + MENU_PROMPT)},
      {"w\n", {}, Sight().only("w\n" + URL_PROMPT_TEXT).row(15, URL_PROMPT_TEXT).cursorAt(15, 23)},
      {"http://a.example/\n",
       {},
       Sight().only("http://a.example/\n\n" + positionAnswer(0) + MENU_PROMPT)},
      // Ctrl-D in the middle of a line hands over the line so far; it is not
      // lost, and the program waits for the rest of the word.
      {"i http://c.example/", {}},
      {std::string(1, END_OF_FILE), {URL}},
      {" w http://c.example/\n", {onScreen(positionAnswer(2)), MENU}},
      // Ctrl-D at the start of a line ends the input.
      {std::string(1, END_OF_FILE), {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// The prompts, what is typed after them and the answers, at the widths
// that matter: a row of one column up to five, one column short of the
// 80 most windows have, and of the menu prompt's 96. The screen shows the
// protocol as a pipe would get it, wrapped, with what was typed echoed,
// and nothing else; the cursor stands after it.
TEST(TerminalTest, ThePromptsAtTheWidthsThatMatter) {
  for (const bool editing : {true, false}) {
    for (const unsigned short columns : {2, 3, 4, 5, 79, 80, 96, 97}) {
      SCOPED_TRACE(std::to_string(columns) + (editing ? " columns, editing" : " columns, plain"));
      TempDir dir;
      dir.write("URLs", "a\n");
      TerminalOptions options;
      options.columns = columns;
      PtySession terminal(
          dir.path(),
          editing ? std::vector<std::string>{} : std::vector<std::string>{"--no-line-editing"},
          options);
      EXPECT_TRUE(terminal.plays({
          {"", {}, Sight().only(COUNT_PROMPT)},
          {"1\n", {}, Sight().only("1\n" + MENU_PROMPT)},
          {"m a\n", {}, Sight().only("m a\n" + URL_PROMPT_TEXT + "\n" + SEEN + MENU_PROMPT)},
          {"w\n", {}, Sight().only("w\n" + URL_PROMPT_TEXT)},
          {"a\n", {}, Sight().only("a\n\n" + positionAnswer(0) + MENU_PROMPT)},
          {"q\n", {}, Sight().only("q\n\n")},
      }));
      EXPECT_EQ(terminal.exitStatus(), 0);
    }
  }
}

// Commands from a pipe, answers to the terminal: the screen shows what a
// pipe would get, the listing in its visible form, and nothing more.
TEST(TerminalTest, CommandsFromAPipeAnsweredAtTheTerminal) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\nhttp://b.example/\x1b[6n\n");
  TerminalOptions options;
  options.piped_input = "2\np\nm http://a.example/\nq\n";
  PtySession terminal(dir.path(), {}, options);
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(terminal.display().transcript(),
            rowsOf(COUNT_PROMPT + pass(false) +
                       listing({"http://a.example/", "http://b.example/\\033[6n"}) + pass(true) +
                       SEEN + pass(false),
                   80));
}

// A listing written straight to the terminal, through no pager, is not
// one that Ctrl-C stopped: the rest of the line typed with the p is
// carried out.
TEST(TerminalTest, TheRestOfTheLineAfterAListing) {
  const struct {
    std::vector<std::string> args;
    std::string pager;
  } cases[] = {
      {{"--no-pager"}, ""},
      {{"--no-line-editing"}, "false"},  // in line mode, a pager that fails
      {{}, "false"},                     // fails at once
      {{}, "/nonexistent"},              // cannot start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "PAGER=" + c.pager : c.args[0]);
    TempDir dir;
    const std::vector<std::string> urls = writePages(dir, 30);  // taller than the window
    TerminalOptions options;
    options.pager = c.pager;
    PtySession terminal(dir.path(), c.args, options);
    ASSERT_TRUE(terminal.opensMenuWith("30"));
    EXPECT_TRUE(terminal.plays({
        {"p m u3 q\n",
         {},
         Sight().only("p m u3 q\n\n" + listing(urls) + pass(true) + SEEN + pass(false))},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// In a window of one column, read through tmux: libvterm scrolls one row
// too many there ("a\r\n\r\n E" on its last row leaves three rows before
// the E, not two).
TEST(TerminalTest, ThePromptsInOneColumn) {
  for (const bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "editing" : "plain");
    TempDir dir;
    dir.write("URLs", "a\n");
    TmuxTerminal terminal(
        dir, editing ? std::vector<std::string>{} : std::vector<std::string>{"--no-line-editing"},
        24, 1);
    ASSERT_TRUE(terminal.started());
    std::string session = COUNT_PROMPT;
    for (const auto& [keys, shown] : std::vector<std::pair<std::string, std::string>>{
             {"1\n", MENU_PROMPT},
             {"m a\n", URL_PROMPT_TEXT + "\n" + SEEN + MENU_PROMPT},
             {"w a\n", URL_PROMPT_TEXT + "\n" + positionAnswer(0) + MENU_PROMPT}}) {
      ASSERT_TRUE(terminal.endsWith(rowsOf(session, 1)));
      terminal.type(keys);
      session += keys + shown;
    }
    EXPECT_TRUE(terminal.endsWith(rowsOf(session, 1)));
    EXPECT_EQ(terminal.transcript(), rowsOf(session, 1));
  }
}

#if WEBPAGES_HAVE_READLINE
const std::string ARROW_LEFT = "\x1b[D";
const std::string ARROW_UP = "\x1b[A";

// The line being typed is drawn as typed, a backslash alone too; once
// something in it is shown as \ooo, its backslashes are doubled, so that
// the line reads unambiguously. The cursor stands after it.
TEST(TerminalTest, ATypedLineIsDrawnAsTypedUnlessSomethingIsShownEscaped) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const struct {
    std::string typed;
    std::string shown;
  } cases[] = {
      {"\\", "\\"}, {"a\\b", "a\\b"}, {"a\\\xc2\x9b", R"(a\\\302\233)"},  // U+009B
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    TerminalOptions options;
    options.lang = "C.UTF-8";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    EXPECT_TRUE(terminal.plays({
        {"w " + c.typed, {}, Sight().only("w " + c.shown)},
        {"\n", {}, Sight().only("\n" + URL_PROMPT_TEXT + "\n" + NOT_IN_LIST + MENU_PROMPT)},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// Editing keys, history and completion, typed as a person types them.
TEST(TerminalTest, EditingKeysHistoryAndCompletion) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\nhttp://b.example/long/path?q=1\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("2"));
  // A typo mended: the cursor goes back five places and a letter goes in.
  terminal.type("w http://a.exmple/");
  for (int i = 0; i < 5; ++i) terminal.type(ARROW_LEFT);
  ASSERT_TRUE(terminal.plays({
      {"a\n", {onScreen(positionAnswer(0)), MENU}},
      // An insert, then the line before it recalled.
      {"i http://c.example/\n", {MENU}},
      {ARROW_UP + ARROW_UP + "\n", {onScreen(positionAnswer(0)), MENU}},
      // Tab completes the stored URL, punctuation and all.
      {"w http://b\t\n", {onScreen(positionAnswer(1)), MENU}},
      // At the URL prompt too, and for a URL inserted in this run.
      {"m\n", {URL}},
      {"http://c\t\n", {onScreen(SEEN), MENU}},
      // Enter alone shows the prompt again.
      {"\n", {MENU}},
      {std::string(1, END_OF_FILE), {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// Many lines at once, as a paste gives them, and a line of 1 MiB, longer than any
// URL, answered as through a pipe.
TEST(TerminalTest, PastedLines) {
  TempDir dir;
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.shows(COUNT));
  std::string paste = "1\n";
  for (int i = 0; i < 300; ++i) paste += "i http://example.org/" + std::to_string(i) + "\n";
  paste += "w http://example.org/299\n";
  ASSERT_TRUE(terminal.plays({
      {paste, {onScreen(positionAnswer(299)), MENU}},
      {"i " + std::string(1 << 20, 'x') + "\n", {onScreen(URL_TOO_LONG), MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// At the count prompt, where nothing is stored yet, Ctrl-C ends the
// program as SIGINT ends it, and the terminal gets its echo and line mode
// back.
TEST(TerminalTest, InterruptAtTheCountPromptEndsTheProgram) {
  TempDir dir;
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.plays({
      {"", {COUNT}}, {"12", {"12"}}, {"\x03", {}},  // Ctrl-C
  }));
  EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT) << terminal.screen();
  const termios modes = terminal.modes();
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
}

// At the menu Ctrl-C drops the line being typed, and at the URL prompt the
// command waiting for its URL; on an empty line it says how to leave. The
// list is as it was, and the next command is answered as typed.
TEST(TerminalTest, InterruptAtTheMenuKeepsTheList) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  // Each Ctrl-C leaves the line as typed, and the terminal's ^C after it,
  // and the prompt comes again below it after a blank row, as after Enter.
  ASSERT_TRUE(terminal.plays({
      {"i http://half", {}, Sight().only("i http://half")},
      {"\x03", {}, Sight().only("^C\n" + MENU_PROMPT)},
      {"\x03", {}, Sight().only("^C\n" + HOW_TO_LEAVE + MENU_PROMPT)},
      {"d\n", {}, Sight().only("d\n" + URL_PROMPT_TEXT)},
      {"http://a.exa", {}, Sight().only("http://a.exa")},
      {"\x03", {}, Sight().only("^C\n" + MENU_PROMPT)},
      {"p\n", {}, Sight().only("p\n\n" + listing({"http://a.example/"}) + MENU_PROMPT)},
      {"w http://a.example/\n",
       {},
       Sight().only("w http://a.example/\n" + URL_PROMPT_TEXT + "\n" + positionAnswer(0) +
                    MENU_PROMPT)},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  expectModesAsFound(terminal.modes());
}

// Ctrl-C in a bracketed paste drops the paste whole: the line, empty
// again, gets the reminder of how to leave, and the keys typed after the
// paste's end mark, which may come in one read with it, are taken as
// typed.
TEST(TerminalTest, InterruptInAPasteDropsItWhole) {
  TempDir dir;
  writePages(dir, 2);
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("2"));
  terminal.type("\x1b[200~i http://pasted");
  terminal.pause(std::chrono::milliseconds(200));  // read, and held until the paste ends
  terminal.type("\x03");
  terminal.pause(std::chrono::milliseconds(50));
  ASSERT_TRUE(terminal.plays({
      {"/more\x1b[201~w u1\n", {onScreen(HOW_TO_LEAVE), onScreen(positionAnswer(1)), MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  // readline draws the paste as it ends, marked, and the program takes
  // it off again: none of it stays on the screen.
  for (const std::string& line : terminal.display().transcript()) {
    EXPECT_EQ(line.find("pasted"), std::string::npos) << terminal.display().picture();
  }
}

// Ctrl-C stops a listing written straight to the terminal, and the menu
// prompt comes back.
TEST(TerminalTest, InterruptStopsAListing) {
  TempDir dir;
  std::string pages;
  for (int i = 0; i < 100000; ++i) pages += "https://example.com/page" + std::to_string(i) + "\n";
  dir.write("URLs", pages);
  PtySession terminal(dir.path(), {"--no-pager"});
  ASSERT_TRUE(terminal.opensMenuWith("100000"));
  ASSERT_TRUE(terminal.plays({
      {"p\n", {"page100\r\n"}},
      {"\x03", {MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(terminal.screen().find("page99999\r\n"), std::string::npos);
  const std::string total = totalLine(0);
  EXPECT_EQ(terminal.screen().find(total.substr(1, total.find(':'))), std::string::npos);
}
#endif

// A sign alone, then the end of input, is an answer that holds no number:
// the prompt comes again before the end, as through a pipe.
TEST(TerminalTest, ASignAloneThenTheEndOfInput) {
  TempDir dir;
  PtySession terminal(dir.path(), {"--no-line-editing"});
  ASSERT_TRUE(terminal.plays({
      {"", {COUNT}},
      {"-", {"-"}},
      // The first Ctrl-D hands "-" over, as the line mode does; the second
      // ends the input.
      {std::string(2, END_OF_FILE), {COUNT}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

TEST(TerminalTest, EndOfInputAtTheCountPrompt) {
  TempDir dir;
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.plays({
      {"", {COUNT}},
      {std::string(1, END_OF_FILE), {}},
  }));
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
  TerminalOptions options;
  options.keep_stderr = true;
  PtySession terminal(dir.path(), {mode}, options);
  ASSERT_TRUE(terminal.shows(COUNT));
  terminal.hangUp();
  EXPECT_EQ(terminal.exitStatus(), 1);
  // A program that waits on the terminal when it goes has its read fail.
  // One that reaches the read only after the hang-up (a slow machine, an
  // emulator) reads the end of input, and the line end it writes for it
  // fails instead. Either way it says why, and fails.
  const std::string errors = terminal.errors();
  EXPECT_TRUE(errors == "webpages: read error: Input/output error\n" ||
              errors == "webpages: write error: Input/output error\n")
      << errors;
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

// A key typed the moment a prompt shows meets the program ready for it.
TEST(TerminalTest, KeysTypedTheInstantThePromptShows) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    TempDir dir;
    dir.write("URLs", "http://a.example/\n");
    PtySession terminal(dir.path(), {});
    ASSERT_TRUE(terminal.shows(COUNT));
    if (run % 2 == 1) {
      terminal.type("1\n");
      ASSERT_TRUE(terminal.shows(MENU));
    }
    terminal.type(std::string(1, END_OF_FILE));
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  }
}

// Without line editing, a Ctrl-C that comes while the lines of a long
// paste (unbracketed) are read flushes those not yet read: the reminder of
// how to leave and one prompt follow the ^C, and a line typed after it is
// carried out whole.
TEST(TerminalTest, InterruptInALongPasteWithoutLineEditing) {
  TempDir dir;
  PtySession terminal(dir.path(), {"--no-line-editing"});
  ASSERT_TRUE(terminal.opensMenuWith("5"));
  std::string paste;
  for (int i = 1; i <= 3000; ++i) paste += "i https://paste.example/" + std::to_string(i) + "\n";
  paste += "m https://paste.example/3000\n";
  terminal.type(paste + "\x03");
  ASSERT_TRUE(terminal.shows("^C"));
  ASSERT_TRUE(terminal.shows(onScreen(HOW_TO_LEAVE + MENU_PROMPT)));
  terminal.type("i https://after1 i https://after2\n");
  terminal.type("w https://after1 w https://after2\n");
  ASSERT_TRUE(terminal.shows(" is in position "));
  ASSERT_TRUE(terminal.shows(onScreen(MENU_PROMPT)));
  ASSERT_TRUE(terminal.shows(" is in position "));
  ASSERT_TRUE(terminal.shows(onScreen(MENU_PROMPT)));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  // The ^C may come as the answer to a command carried out before it is
  // written. From the reminder, said once, on: one prompt, and two for
  // each line.
  const std::string& screen = terminal.screen();
  const std::size_t reminder = screen.find(onScreen(HOW_TO_LEAVE), screen.rfind("^C"));
  ASSERT_NE(reminder, std::string::npos);
  const std::string after = screen.substr(reminder + 1);
  EXPECT_EQ(after.find(onScreen(HOW_TO_LEAVE)), std::string::npos) << after;
  std::size_t prompts = 0;
  for (std::size_t at = after.find(MENU); at != std::string::npos; at = after.find(MENU, at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 5U) << after;
  EXPECT_EQ(after.find(onScreen(NOT_IN_LIST)), std::string::npos) << after;
}

// A window of one row, in which readline cannot draw, gets plain lines:
// Tab is then white space, not completion.
TEST(TerminalTest, AWindowOfOneRow) {
  for (const unsigned short columns : {2, 80, 120}) {
    SCOPED_TRACE(columns);
    TempDir dir;
    dir.write("URLs", "h" + std::string(997, 'x') + "\n");
    TerminalOptions options;
    options.rows = 1;
    options.columns = columns;
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    ASSERT_TRUE(terminal.plays({
        {"m h\t\t\n", {onScreen(NOT_SEEN), MENU}},
        {std::string(1, END_OF_FILE), {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
    expectModesAsFound(terminal.modes());
  }
}

// Stored bytes that a terminal acts on are shown visibly at a terminal,
// with line editing and without; a terminal that answers ESC [6n would
// otherwise type the answer into the program.
TEST(TerminalTest, StoredControlBytesAreShownVisibly) {
  const struct {
    const char* lang;
    std::string stored;
    std::string shown;
  } cases[] = {
      {"", "https://dsr.example/\x1b[6n", "https://dsr.example/\\033[6n"},
      {"", "a\tb\x7f\\c", R"(a\011b\177\\c)"},
      {"",
       "x\x9b"
       "1m",
       "x\\2331m"},  // C1 as a byte
      {"C.UTF-8",
       "x\xc2\x9b"
       "1m",
       "x\\302\\2331m"},                          // C1 as a character
      {"C.UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},  // not a control
      // NOLINTBEGIN(misc-misleading-bidirectional): the bytes under test
      {"C.UTF-8", "x\x9b\xff\xc0\x9b", R"(x\233\377\300\233)"},  // no UTF-8
      {"C.UTF-8", "a\342\200\256b", R"(a\342\200\256b)"},        // U+202E
      {"C.UTF-8", "a\342\200\250\342\200\213b", R"(a\342\200\250\342\200\213b)"},
      // NOLINTEND(misc-misleading-bidirectional)
      {"", " https://a/ ", R"(\040https://a/\040)"},  // blanks at the ends
  };
  std::string skipped;
  for (const bool editing : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.shown + (editing ? " editing" : " plain"));
      if (!localeExists(c.lang)) {
        skipped = std::string("the locale ") + c.lang + " is missing here";
        continue;
      }
      TempDir dir;
      dir.write("URLs", c.stored + "\nhttps://second.example/\n");
      TerminalOptions options;
      options.lang = c.lang;
      PtySession terminal(
          dir.path(),
          editing ? std::vector<std::string>{} : std::vector<std::string>{"--no-line-editing"},
          options);
      ASSERT_TRUE(terminal.opensMenuWith("2"));
      terminal.type("p\n");
      ASSERT_TRUE(terminal.shows("\n" + c.shown + "\r\nhttps://second.example/"));
      ASSERT_TRUE(terminal.shows(MENU));
      if (c.stored != c.shown) {
        EXPECT_EQ(terminal.screen().find(c.stored), std::string::npos) << terminal.screen();
      }
      ASSERT_TRUE(terminal.plays({
          {"m https://second.example/\n", {onScreen(SEEN)}},
          {"q\n", {}},
      }));
      EXPECT_EQ(terminal.exitStatus(), 0);
      EXPECT_EQ(terminal.screen().find(INPUT_ERROR), std::string::npos) << terminal.screen();
    }
  }
  // Under an emulator of a machine whose byte order differs, the host's
  // locale files do not load.
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

// A terminal type that the terminal database does not know gets plain
// lines: each prompt is drawn once, and Tab is white space.
TEST(TerminalTest, AnUnknownTerminalType) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  TerminalOptions options;
  options.term = "bogus-terminal";
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  ASSERT_TRUE(terminal.plays({
      {"w http://a\t\n", {onScreen(NOT_IN_LIST)}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  const std::string& screen = terminal.screen();
  EXPECT_EQ(screen.find(COUNT), screen.rfind(COUNT)) << screen;
}

#if WEBPAGES_HAVE_READLINE
// Whatever ends the program leaves the terminal as it found it, and the
// program dies of the signal, with the status a shell expects.
TEST(TerminalTest, SignalsLeaveTheTerminalAsItWas) {
  for (const int number : {SIGSEGV, SIGFPE, SIGBUS, SIGABRT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    PtySession terminal(dir.path(), {});
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    terminal.type("i half-typed");
    ASSERT_TRUE(terminal.shows("half-typed"));
    terminal.sendSignal(number);
    EXPECT_EQ(terminal.exitStatus(), 128 + number) << terminal.screen();
    expectModesAsFound(terminal.modes());
    // The editor turned bracketed paste on; the terminal gets it off again.
    const std::string& screen = terminal.screen();
    EXPECT_NE(screen.rfind("\x1b[?2004h"), std::string::npos);
    EXPECT_GT(screen.rfind("\x1b[?2004l"), screen.rfind("\x1b[?2004h")) << screen;
  }
}

// A window that grows from one row to many gets line editing back.
TEST(TerminalTest, AWindowThatGrowsGetsLineEditingBack) {
  TempDir dir;
  dir.write("URLs", "http://a.example/long\n");
  TerminalOptions options;
  options.rows = 1;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.plays({
      {"w http://a\t\n", {onScreen(NOT_IN_LIST), MENU}},
      {"w http://a\t\n", {onScreen(positionAnswer(0))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// A window shrunk to one row while a line is edited crashes nothing, not
// even a list of matches.
TEST(TerminalTest, AWindowShrunkToOneRowWhileEditing) {
  TempDir dir;
  dir.write("URLs", "h" + std::string(997, '0') + "\nhx\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("2"));
  terminal.resize(1, 2);
  ASSERT_TRUE(terminal.plays({
      {"m h\t\t", {"hx"}},
      {"x\n", {onScreen(SEEN)}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// Ctrl-L at the URL prompt clears the screen and draws that prompt and
// the text typed after it, and no other prompt.
TEST(TerminalTest, ARedrawAtTheUrlPromptShowsThatPrompt) {
  TempDir dir;
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  ASSERT_TRUE(terminal.plays({
      {"m\n", {URL}},
      {"abc", {"abc"}},
      // Ctrl-L
      {"\x0c", {"\x1b[2J", URL + "abc"}},
  }));
  const std::string& screen = terminal.screen();
  const std::string redrawn = screen.substr(screen.rfind("\x1b[2J"));
  EXPECT_EQ(redrawn.find(MENU), std::string::npos) << redrawn;
  ASSERT_TRUE(terminal.plays({
      {"\n", {onScreen(NOT_SEEN)}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// Tab offers only URLs that a command can take back: none that is empty or
// holds a blank.
TEST(TerminalTest, TabOffersOnlyWholeWords) {
  TempDir dir;
  dir.write("URLs", "https://sp.example/a b\nhttps://sp.example/ab\n\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("3"));
  ASSERT_TRUE(terminal.plays({
      {"m https://sp\t\n", {onScreen(SEEN), MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(terminal.screen().find(INPUT_ERROR), std::string::npos) << terminal.screen();
}

// The second Tab lists the matches, even after the first filled in what
// they share; when what is typed is all that they share, the first Tab
// lists them.
TEST(TerminalTest, TabListsTheMatchesOnceTheyShareNoMore) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the second Tab",
       {{"w http://a\t", {"http://a.example/"}},
        {"\t", {"http://a.example/two"}},
        {"two\n", {onScreen(positionAnswer(1))}}}},
      {"the first Tab",
       {{"w http://a.example/\t", {"http://a.example/two"}},
        {"one\n", {onScreen(positionAnswer(0))}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("URLs", "http://a.example/one\nhttp://a.example/two\n");
    PtySession terminal(dir.path(), {});
    ASSERT_TRUE(terminal.opensMenuWith("2"));
    ASSERT_TRUE(terminal.plays(c.steps));
    ASSERT_TRUE(terminal.plays({{"q\n", {}}}));
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// Tab never puts a stored byte that a terminal acts on on screen: not in
// its list of matches, not in the completed line, and not when Up recalls
// that line.
TEST(TerminalTest, TabShowsNoStoredControlBytes) {
  for (const char* lang : {"", "C.UTF-8"}) {
    SCOPED_TRACE(*lang == '\0' ? "C" : lang);
    if (!localeExists(lang)) continue;
    TempDir dir;
    dir.write("URLs",
              "b\x9b"
              "6nx\nb\xc2\x9b"
              "5nx\nb\x1b[6nx\nbsafe\n");
    TerminalOptions options;
    options.lang = lang;
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("4"));
    ASSERT_TRUE(terminal.plays({
        {"m b\t\t", {"bsafe"}},
        {"\n", {onScreen(SEEN), MENU}},
        {"\x1b[A", {"m bsafe"}},  // Up
        {"\n", {onScreen(SEEN)}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    const std::string& screen = terminal.screen();
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(),
                            [](char c) {
                              const auto byte = static_cast<unsigned char>(c);
                              return byte >= 0x80 && byte <= 0x9F;
                            }),
              0)
        << screen;
    EXPECT_EQ(screen.find("\x1b[6n"), std::string::npos) << screen;
  }
}

// In a UTF-8 locale every byte typed reaches the program as it was typed,
// and a whole character still edits as one.
TEST(TerminalTest, BytesThatAreNotUtf8AreKept) {
  TempDir dir;
  dir.write("URLs",
            "caf\xe9\n\xe9t\xe9\n\xc3"
            "a\ncaf\xc3\xa9\n");
  TerminalOptions options;
  options.lang = "C.UTF-8";
  const struct {
    std::string typed;
    std::string answer;
  } cases[] = {
      {"caf\xe9", positionAnswer(0)},
      {"\xe9t\xe9", positionAnswer(1)},
      {"\xc3"
       "a",
       positionAnswer(2)},
      {"caf\xc3\xa9\xc3\xa9\x7f", positionAnswer(3)},  // Backspace takes a character
      // Undo (Ctrl-_) takes back the last character typed, which went in
      // whole: readline keeps one undo for a run of single bytes.
      {"caf\xc3\xa9\xc3\xa9\x1f", positionAnswer(3)},
  };
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.plays({
      {"", {COUNT}},
      {"4\n", {}},
  }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(terminal.plays({
        {"", {MENU}},
        {"w " + c.typed + "\n", {onScreen(c.answer)}},
    }));
  }
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// A stop while the page file is being opened, and fg: the open goes on
// and seeding with it, as if nothing had happened. A FIFO holds the open
// up until the test writes to it.
TEST(TerminalTest, AStopWhileThePageFileOpens) {
  TempDir dir;
  const std::string fifo = dir.path() + "/URLs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TerminalOptions options;
  options.job_control = true;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.plays({
      {"", {COUNT}},
      {"1\n", {"1\r\n"}},
  }));
  terminal.pause(std::chrono::milliseconds(100));  // into the open
  ASSERT_TRUE(terminal.plays({
      {"\x1a", {"Stopped"}},  // Ctrl-Z
      {"\n", {}},             // the shell's fg
  }));
  // The program opens the FIFO again, or still: a writer can open it.
  int writer = -1;
  for (int tries = 0; tries < 500 && writer < 0; ++tries) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) usleep(10000);
  }
  ASSERT_GE(writer, 0) << terminal.screen();
  ASSERT_EQ(write(writer, "http://a.example/\n", 18), 18);
  close(writer);
  ASSERT_TRUE(terminal.plays({
      {"", {MENU}},
      {"p\n", {onScreen(listing({"http://a.example/"})), MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// Ctrl-Z, then fg in the shell: the prompt and the half-typed line are
// drawn again at once, and the line goes on where it was.
TEST(TerminalTest, SuspendAndResumeRedrawTheLine) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  TerminalOptions options;
  options.job_control = true;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  ASSERT_TRUE(terminal.plays({
      {"w http://a.exa", {"http://a.exa"}},
      {"\x1a", {"Stopped"}},              // Ctrl-Z
      {"\n", {MENU + "w http://a.exa"}},  // the shell's fg
      {"mple/\n", {onScreen(positionAnswer(0))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}
#endif

// The pager needs no line editing, only a terminal that can do more than
// print: a listing taller than the window goes to it under
// --no-line-editing (and in a build without line editing), but not where
// TERM says dumb.
TEST(TerminalTest, PagedWithoutLineEditingUnlessTheTerminalIsDumb) {
  const struct {
    std::vector<std::string> args;
    const char* term;
    bool paged;
  } cases[] = {
      {{"--no-line-editing"}, "xterm", true},
      {{"--no-line-editing"}, "dumb", false},
      {{}, "dumb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args.empty() ? "" : c.args[0] + " ") + "TERM=" + c.term);
    TempDir dir;
    const std::vector<std::string> urls = writePages(dir, 100);
    TerminalOptions options;
    options.term = c.term;
    options.pager = recordingPager(dir, "cat");
    PtySession terminal(dir.path(), c.args, options);
    ASSERT_TRUE(terminal.opensMenuWith("100"));
    const std::string on_screen = c.paged ? "" : listing(urls);
    ASSERT_TRUE(terminal.plays({
        {"p\n", {MENU}, Sight().only("p\n\n" + on_screen + MENU_PROMPT)},
        {"w u4\n", {onScreen(positionAnswer(4))}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(dir.read("recorded"), c.paged ? listing(urls) : "<missing>");
  }
}

#if WEBPAGES_HAVE_READLINE
// A terminal of 24 rows whose pager is `pager`.
TerminalOptions pagedIn(const std::string& pager) {
  TerminalOptions options;
  options.rows = 24;
  options.pager = pager;
  return options;
}

// Answers the count prompt with `count`, lists the pages with p, and waits
// until the pager shows u20.
::testing::AssertionResult listsInThePager(PtySession& terminal, const std::string& count) {
  ::testing::AssertionResult opened = terminal.opensMenuWith(count);
  if (!opened) return opened;
  terminal.type("p\n");
  return terminal.shows("u20");
}

// How a listing of the pages that writePages() made meets a terminal of 20
// rows, with PAGER set to `pager`: typed p, then w for the page u5 (or the
// last page), then q.
struct PagerRun {
  std::string screen;
  std::string recorded;  // what the pager took, or "<missing>"
  int status;
};

PagerRun listThroughPager(const TempDir& dir, int pages, const std::string& pager,
                          std::vector<std::string> args = {}) {
  TerminalOptions options;
  options.rows = 20;
  options.pager = pager;
  PtySession terminal(dir.path(), std::move(args), options);
  EXPECT_TRUE(terminal.shows(COUNT));
  terminal.type(std::to_string(pages) + "\n");
  EXPECT_TRUE(terminal.shows(MENU));
  terminal.type("p\n");
  EXPECT_TRUE(terminal.shows("p\r\n"));
  EXPECT_TRUE(terminal.shows(MENU));
  terminal.type("w u4\n");
  EXPECT_TRUE(terminal.shows(onScreen(positionAnswer(4))));
  terminal.type("q\n");
  const int status = terminal.exitStatus();
  expectModesAsFound(terminal.modes());
  return PagerRun{terminal.screen(), dir.read("recorded"), status};
}

// A listing taller than the window goes to the pager, which gets exactly
// what the terminal would have; the next command is answered as usual.
TEST(TerminalTest, ALongListingGoesThroughThePager) {
  TempDir dir;
  const std::vector<std::string> urls = writePages(dir, 100, "x\x1b[6n");
  const PagerRun run = listThroughPager(dir, 100, recordingPager(dir, "cat"));
  std::vector<std::string> shown = urls;
  shown.back() = "x\\033[6n";
  EXPECT_EQ(run.recorded, listing(shown));
  EXPECT_EQ(run.screen.find("u57\r\n"), std::string::npos) << run.screen;
  EXPECT_EQ(run.status, 0);
}

// No pager for a listing that fits, with --no-pager, or when PAGER says
// cat or nothing.
TEST(TerminalTest, NoPagerWhenNoneIsWanted) {
  const struct {
    int pages;
    std::vector<std::string> args;
    std::string pager;  // "" for the recording one
  } cases[] = {
      {5, {}, ""},
      {100, {"--no-pager"}, ""},
      {100, {}, "cat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + (c.args.empty() ? "" : " " + c.args[0]) + c.pager);
    TempDir dir;
    writePages(dir, c.pages);
    const PagerRun run = listThroughPager(
        dir, c.pages, c.pager.empty() ? recordingPager(dir, "cat") : c.pager, c.args);
    EXPECT_EQ(run.recorded, "<missing>");
    EXPECT_NE(
        run.screen.find("u" + std::to_string(c.pages - 1) + onScreen("\n" + totalLine(c.pages))),
        std::string::npos)
        << run.screen;
    EXPECT_EQ(run.status, 0);
  }
}

// A pager quit early, one that cannot start, and one that fails at once:
// the program goes on, and a listing not shown is written directly.
TEST(TerminalTest, PagersThatStopOrFail) {
  const struct {
    std::string name;
    std::string command;  // of a recording pager, or a PAGER of its own
    bool recording;
    bool listed;  // the listing is on screen
  } cases[] = {
      {"quit after a byte", "head -c 1", true, false},
      {"no such command", "/nonexistent", false, true},
      {"fails at once", "false", false, true},
  };
  // More than a pipe holds, so that a pager quit early leaves the program
  // writing into a pipe that no one reads.
  constexpr int PAGES = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePages(dir, PAGES);
    const PagerRun run =
        listThroughPager(dir, PAGES, c.recording ? recordingPager(dir, c.command) : c.command);
    if (c.recording) {
      EXPECT_EQ(run.recorded, "\n");
    }
    EXPECT_EQ(run.screen.find(onScreen("u19999\n" + totalLine(20000))) != std::string::npos,
              c.listed);
    EXPECT_EQ(run.status, 0);
  }
}

// Through a pipe nothing is paged, whatever PAGER says.
TEST(TerminalTest, NoPagerThroughAPipe) {
  TempDir dir;
  const std::vector<std::string> urls = writePages(dir, 100);
  ProgramOptions options;
  options.args = {"--file=URLs"};
  options.environment = {{"WEBPAGES_PAGER", recordingPager(dir, "cat")}};
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "100 p q", options);
  EXPECT_EQ(result.out, COUNT_PROMPT + pass(false) + listing(urls) + pass(false));
  EXPECT_EQ(dir.read("recorded"), "<missing>");
}

// The real less: q after the first screen, Ctrl-C in it first, which goes
// to less alone; then the next command, and a terminal as it was.
TEST(TerminalTest, PagingWithLess) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  TempDir dir;
  writePages(dir, 10000);
  PtySession terminal(dir.path(), {}, pagedIn("less"));
  ASSERT_TRUE(listsInThePager(terminal, "10000"));
  // The first screen of the listing: its two blank lines, then as many
  // pages as fill the window but its last row, where less asks.
  Sight first_screen = Sight().row(0, "").row(1, "").row(23, ":").cursorAt(23, 1);
  for (int row = 2; row < 23; ++row) {
    first_screen = first_screen.row(row, "u" + std::to_string(row - 2));
  }
  ASSERT_TRUE(terminal.sees(first_screen));
  // Ctrl-C, then a line further: less is still there, and shows it. The
  // terminal drops keys typed with the Ctrl-C, so j goes until it shows.
  terminal.type("\x03");
  bool scrolled = false;
  for (int tries = 0; tries < 50 && !scrolled; ++tries) {
    terminal.type("j");
    scrolled = terminal.waitFor("u21", std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(scrolled) << terminal.screen();
  ASSERT_TRUE(terminal.plays({
      {"q", {MENU}},
      {"w u9999\n", {onScreen(positionAnswer(9999))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  expectModesAsFound(terminal.modes());
  EXPECT_EQ(terminal.screen().find("u9000"), std::string::npos);
  // LESS=FRX: less leaves what it showed on the main screen.
  EXPECT_EQ(terminal.screen().find("\x1b[?1049h"), std::string::npos);
}

// Whether the process `pid` is gone: reaped, or a zombie that runs no more.
bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && text.compare(end, 3, ") Z") == 0;
}

// A signal that ends the program while less shows a listing ends less too,
// and the terminal is left as it was found.
TEST(TerminalTest, NoPagerOutlivesTheProgram) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  for (const int number : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    writePages(dir, 1000);
    // The pager tells its process number before it becomes less.
    PtySession terminal(dir.path(), {},
                        pagedIn("echo $$ > '" + dir.path() + "/pager.pid'; exec less"));
    ASSERT_TRUE(listsInThePager(terminal, "1000"));
    const pid_t pager = std::stoi(dir.read("pager.pid"));
    terminal.sendSignal(number);
    EXPECT_EQ(terminal.exitStatus(), 128 + number) << terminal.screen();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!processGone(pager) && std::chrono::steady_clock::now() < deadline) usleep(10000);
    EXPECT_TRUE(processGone(pager));
    expectModesAsFound(terminal.modes());
  }
}

// Ctrl-Z in the pager stops the program with it; fg brings the pager
// back, and after it the menu prompt shows once.
TEST(TerminalTest, SuspendInThePager) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  TempDir dir;
  writePages(dir, 1000);
  TerminalOptions options = pagedIn("less");
  options.job_control = true;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(listsInThePager(terminal, "1000"));
  ASSERT_TRUE(terminal.plays({
      {"\x1a", {"Stopped"}},  // Ctrl-Z
      {"\n", {"u20"}},        // the shell's fg
      {"q", {MENU}},
      {"w u999\n", {onScreen(positionAnswer(999))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  const std::string& screen = terminal.screen();
  const std::size_t stopped = screen.rfind("Stopped");
  const std::string after =
      screen.substr(stopped, screen.find(onScreen(positionAnswer(999))) - stopped);
  std::size_t prompts = 0;
  for (std::size_t at = after.find(MENU); at != std::string::npos; at = after.find(MENU, at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 1) << ::testing::PrintToString(after);
  expectModesAsFound(terminal.modes());
}

// Rows are counted in columns, wide characters as two, and with the lines
// that follow the listing up to the next prompt.
TEST(TerminalTest, PagedByTheRowsItTakes) {
  const struct {
    std::string name;
    std::vector<std::string> urls;
    unsigned short rows;
    unsigned short columns;
  } cases[] = {
      {"wide characters",
       std::vector<std::string>(5,
                                [] {
                                  std::string wide;
                                  for (int i = 0; i < 60; ++i) wide += "\xe4\xb8\xad";  // U+4E2D
                                  return wide;
                                }()),
       16, 80},  // 18 rows, but 13 if each character took one column
      {"the lines after it",
       [] {
         std::vector<std::string> urls;
         urls.reserve(16);
         for (int i = 0; i < 16; ++i) urls.push_back("u" + std::to_string(i));
         return urls;
       }(),
       20, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
    TempDir dir;
    std::string text;
    for (const std::string& url : c.urls) text += url + "\n";
    dir.write("URLs", text);
    TerminalOptions options;
    options.rows = c.rows;
    options.columns = c.columns;
    options.lang = "C.UTF-8";
    options.pager = recordingPager(dir, "cat");
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.plays({
        {"", {COUNT}},
        {std::to_string(c.urls.size()) + "\n", {MENU}},
        {"p\n", {MENU}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(dir.read("recorded"), listing(c.urls));
  }
}

// At every width the rows counted are those the terminal takes, the
// total's and the cursor's after the prompt included: a listing that just
// fits is written, its first line on the top row and the cursor on the
// last, and one a row taller goes through the pager.
TEST(TerminalTest, PagedByTheRowsAtEveryWidth) {
  const std::vector<std::string> urls = {"u0", "u1", "u2", "u3", "u4",
                                         "u5", "u6", "u7", "u8", "u9"};
  // What the screen shows after p and Enter: the line end after the
  // command, the listing and the next prompt, and the cursor after it.
  const std::string after = "\n" + listing(urls) + MENU_PROMPT;
  for (const int columns : {1, 2, 3, 4, 5, 24, 32, 48, 96}) {
    std::vector<std::string> wanted = rowsOf(after + "_", columns);
    const auto rows = static_cast<int>(wanted.size());
    int cursor_column = static_cast<int>(wanted.back().size()) - 1;
    wanted.back().pop_back();
    if (columns < 4) {
      // Lines are read plain there (see line_editor.h), and the terminal
      // keeps the cursor on the last column of the prompt's full last row:
      // the row taken for it shows the echo of p at the top instead.
      const Layout plain = layOut(after, columns);
      wanted = plain.rows;
      wanted.insert(wanted.begin(), "p");
      cursor_column = plain.column;
    }
    for (const bool fits : {true, false}) {
      SCOPED_TRACE(std::to_string(columns) + " columns, " + (fits ? "fitting" : "a row short"));
      TempDir dir;
      writePages(dir, 10);
      TerminalOptions options;
      options.pager = recordingPager(dir, "cat");
      PtySession terminal(dir.path(), {}, options);
      ASSERT_TRUE(terminal.opensMenuWith("10"));
      // The size of the window is read as p is carried out.
      terminal.resize(static_cast<unsigned short>(fits ? rows : rows - 1),
                      static_cast<unsigned short>(columns));
      terminal.type("p\n");
      if (fits && columns > 1) {
        Sight sight = Sight().cursorAt(rows - 1, cursor_column);
        for (int row = 0; row < rows; ++row) sight = sight.row(row, wanted[row]);
        ASSERT_TRUE(terminal.sees(sight));
      } else {
        // A pager that records shows nothing: only whether the pager ran
        // is read, once the next line is read. readline, which draws in
        // four columns or more, turns bracketed paste on for it; in fewer
        // the line is read plain, after the prompt written whole.
        ASSERT_TRUE(terminal.shows(columns < 4 ? MENU : "\x1b[?2004h"));
      }
      terminal.type("q\n");
      EXPECT_EQ(terminal.exitStatus(), 0);
      EXPECT_EQ(dir.read("recorded"), fits ? "<missing>" : listing(urls));
    }
  }
}

// What a pager leaves of the terminal's modes is put back, and a pager
// that cannot start for want of file descriptors leaves the listing
// written directly.
TEST(TerminalTest, APagerThatChangesTheTerminalOrCannotStart) {
  const struct {
    std::string name;
    std::string pager;  // a recording pager's command
    rlim_t max_files;
  } cases[] = {
      {"echo turned off", "stty -echo -icanon; cat", 0},
      {"no descriptors for the pipe", "cat", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own to check a
    // program, and reports errors that are not there without them.
    if (c.max_files > 0) continue;
#endif
    TempDir dir;
    writePages(dir, 100);
    TerminalOptions options;
    options.rows = 20;
    options.pager = recordingPager(dir, c.pager);
    options.max_files = c.max_files;
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("100"));
    ASSERT_TRUE(terminal.plays({
        {"p\n", {MENU}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    expectModesAsFound(terminal.modes());
    const bool paged = c.max_files == 0;
    EXPECT_EQ(dir.read("recorded") != "<missing>", paged);
    EXPECT_EQ(terminal.screen().find(onScreen("u99\n" + totalLine(100))) != std::string::npos,
              !paged)
        << terminal.screen();
  }
}

// A resize redraws the prompt and the line being typed, and a stop then
// fg redraws them once, not at every key after.
TEST(TerminalTest, RedrawsAfterAResizeAndOnceAfterAStop) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  TerminalOptions options;
  options.job_control = true;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  terminal.type("w http://a.exa");
  ASSERT_TRUE(terminal.shows("http://a.exa"));
  // readline learns of the new size at the next key.
  terminal.resize(30, 150);
  ASSERT_TRUE(terminal.plays({
      {"m", {MENU + "w http://a.exam"}},
      {"\x1a", {"Stopped"}},               // Ctrl-Z
      {"\n", {MENU + "w http://a.exam"}},  // the shell's fg
      {"p", {"p"}},
      {"le/", {"le/"}},
      {"\n", {onScreen(positionAnswer(0))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  const std::string& screen = terminal.screen();
  const std::size_t stopped = screen.rfind("Stopped");
  const std::string after =
      screen.substr(stopped, screen.find(onScreen(positionAnswer(0))) - stopped);
  std::size_t prompts = 0;
  for (std::size_t at = after.find(MENU); at != std::string::npos; at = after.find(MENU, at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 1) << ::testing::PrintToString(after);
}

// A window made wider, then narrower, while a line is typed, in a terminal
// that rewraps its rows as most do: at the next key the prompt and the
// line are drawn again to the new width, and no row of the old drawing
// stays. Widths around the prompt's 96 columns and the 80 of most windows.
TEST(TerminalTest, AResizeWhileTypingLeavesNoStaleRows) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  TmuxTerminal terminal(dir, {}, 24, 80);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  std::string session = COUNT_PROMPT + "1\n" + MENU_PROMPT;
  // A window's edge dragged: resizes one right after the other, then keys.
  terminal.resize(24, 79);
  terminal.resize(24, 80);
  terminal.type("w http://a.exa");
  session += "w http://a.exa";
  ASSERT_TRUE(terminal.endsWith(rowsOf(session, 80)));
  const struct {
    int columns;
    std::string key;
  } steps[] = {{100, "m"}, {97, "p"}, {79, "l"}, {96, "e"}, {80, "/"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.columns);
    terminal.resize(24, step.columns);
    terminal.type(step.key);
    session += step.key;
    EXPECT_TRUE(terminal.endsWith(rowsOf(session, step.columns)));
    EXPECT_EQ(terminal.transcript(), rowsOf(session, step.columns));
  }
  terminal.type("\n");
  session += "\n" + URL_PROMPT_TEXT + "\n" + positionAnswer(0) + MENU_PROMPT;
  EXPECT_TRUE(terminal.endsWith(rowsOf(session, 80)));
}

// In a window of two rows, the longest that readline's list of matches
// does not fit, the list comes page by page.
TEST(TerminalTest, MatchesArePagedInAWindowOfTwoRows) {
  TempDir dir;
  writePages(dir, 90);  // three rows of matches, fewer than readline asks about
  TerminalOptions options;
  options.rows = 2;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("90"));
  ASSERT_TRUE(terminal.plays({
      {"m u\t\t", {"--More--"}},
      {"q", {}},
      // Ctrl-U empties the line.
      {"\x15q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
}

// The user's inputrc applies, its "$if webpages" sections included.
TEST(TerminalTest, TheInputrcSectionOfTheProgramApplies) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  dir.write("inputrc", "$if webpages\n\"\\C-t\": \"http://a.example/\"\n$endif\n");
  TerminalOptions options;
  options.inputrc = dir.path() + "/inputrc";
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  ASSERT_TRUE(terminal.plays({
      {"w \x14\n", {onScreen(positionAnswer(0))}},  // Ctrl-T
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// A whole session at a terminal of 80 columns, as the person read it: the
// prompts and answers a pipe would get, with what was typed echoed after
// each prompt, and the menu prompt wrapped.
TEST(TerminalTest, AWholeSessionReadsAsThroughAPipe) {
  TempDir dir;
  dir.write("URLs", "a\n");
  PtySession terminal(dir.path(), {});
  ASSERT_TRUE(terminal.opensMenuWith("1"));
  ASSERT_TRUE(terminal.plays({
      {"m a\n", {MENU}},
      {"w\n", {URL}},
      {"b\n", {MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  EXPECT_EQ(terminal.display().transcript(),
            rowsOf(COUNT_PROMPT + "1\n" + MENU_PROMPT + "m a\n" + URL_PROMPT_TEXT + "\n" + SEEN +
                       MENU_PROMPT + "w\n" + URL_PROMPT_TEXT + "b\n" + "\n" + NOT_IN_LIST +
                       MENU_PROMPT + "q\n" + "\n",
                   80));
}

// Ctrl-\\ in less kills the shell that ran it, not less, nor the program,
// which waits for what is left of the pager before it takes the terminal
// back.
TEST(TerminalTest, NoPagerIsLeftWhenItsShellDies) {
  if (!lessIsInstalled()) GTEST_SKIP() << "less is not installed";
  TempDir dir;
  writePages(dir, 1000);
  PtySession terminal(dir.path(), {}, pagedIn("less; :"));
  ASSERT_TRUE(listsInThePager(terminal, "1000"));
  terminal.type("\x1c");  // Ctrl-\\ goes to the whole group
  terminal.type("q");
  ASSERT_TRUE(terminal.shows(MENU));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (terminal.processesNamed("less") > 0 && std::chrono::steady_clock::now() < deadline) {
    usleep(10000);
  }
  EXPECT_EQ(terminal.processesNamed("less"), 0);
  ASSERT_TRUE(terminal.plays({
      {"w u999\n", {onScreen(positionAnswer(999))}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  expectModesAsFound(terminal.modes());
}

// The processes whose parent is `parent`, zombies included.
int childrenOf(pid_t parent) {
  const std::vector<ProcessStat> all = processes();
  return static_cast<int>(std::count_if(
      all.begin(), all.end(), [parent](const ProcessStat& p) { return p.parent == parent; }));
}

// Once a listing through the pager has ended, no process of it is left,
// not even one that has ended and waits to be reaped.
TEST(TerminalTest, NothingOfThePagerIsLeftOnceAListingEnds) {
  for (const std::string pager : {"cat; :", "less"}) {
    SCOPED_TRACE(pager);
    if (pager == "less" && !lessIsInstalled()) continue;
    TempDir dir;
    writePages(dir, 100);
    PtySession terminal(dir.path(), {}, pagedIn(pager));
    ASSERT_TRUE(terminal.opensMenuWith("100"));
    terminal.type("p\n");
    if (pager == "less") {
      ASSERT_TRUE(terminal.shows("u20"));
      terminal.type("q");
    }
    ASSERT_TRUE(terminal.shows(MENU));
    EXPECT_EQ(childrenOf(terminal.pid()), 0);
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  }
}

// The program waits for the pager's command itself, not for what it leaves
// running: the menu prompt comes as the command ends, and what it left
// goes when the program does.
TEST(TerminalTest, WhatThePagerLeavesRunningIsNotWaitedFor) {
  TempDir dir;
  writePages(dir, 100);
  PtySession terminal(dir.path(), {}, pagedIn("cat; sleep 60 &"));
  ASSERT_TRUE(terminal.opensMenuWith("100"));
  ASSERT_TRUE(terminal.plays({
      {"p\n", {"u99\r\n", MENU}},
      {"w u5\n", {onScreen(positionAnswer(5)), MENU}},
  }));
  // The sleeps running, once they are `count` or five seconds have gone:
  // the shell may not yet have started what it leaves behind.
  const auto sleeps = [&terminal](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (terminal.processesNamed("sleep") != count &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(10000);
    }
    return terminal.processesNamed("sleep");
  };
  EXPECT_EQ(sleeps(1), 1);
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0) << terminal.screen();
  EXPECT_EQ(sleeps(0), 0);
  expectModesAsFound(terminal.modes());
}
#endif

}  // namespace
}  // namespace webpages::testing
