// What reaches a real terminal of what was stored or typed: only the
// visible form, in every locale; and the reasons that standard error gives
// a person at a terminal. The test types the instant each prompt shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "latin1_locale.h"
#include "program_runner.h"
#include "string_console.h"
#include "terminal_harness.h"
#include "tmux_terminal.h"

namespace webpages::testing {
namespace {

// Sets LOCPATH for the programs started while it lives.
class LocalePath {
 public:
  explicit LocalePath(const std::string& path) { setenv("LOCPATH", path.c_str(), 1); }
  ~LocalePath() { unsetenv("LOCPATH"); }
  LocalePath(const LocalePath&) = delete;
  LocalePath& operator=(const LocalePath&) = delete;
};

// Stored URLs in a listing of p, with line editing and without, in
// locales of three charsets: each shows in the visible form, and none of
// their bytes that it changes reaches the terminal raw.
TEST(VisibleFormTest, StoredUrlsInEveryLocale) {
  const Latin1Locale latin1;
  const struct {
    const char* lang;
    std::string stored;
    std::string shown;
  } cases[] = {
      // Format characters and default ignorables, wherever they stand.
      {"C.UTF-8", "https://f.example/\u061c\u2060\u2064",
       R"(https://f.example/\330\234\342\201\240\342\201\244)"},
      {"C.UTF-8", "https://f.example/\u180e\u00ad\U000E0041",
       R"(https://f.example/\341\240\216\302\255\363\240\201\201)"},
      // Zs blanks at the ends.
      {"C.UTF-8", "\u00a0https://f.example/\u2003", R"(\302\240https://f.example/\342\200\203)"},
      {"C.UTF-8", "https://f.example/\u3000", R"(https://f.example/\343\200\200)"},
      // In the C locale no byte from 0x80 up is a character.
      {"", "https://bom.example/\xef\xbb\xbf", R"(https://bom.example/\357\273\277)"},
      // In Latin-1, a soft hyphen anywhere, a no-break space at an end.
      {Latin1Locale::NAME,
       "https://l1.example/a\xad"
       "b\xa0",
       R"(https://l1.example/a\255b\240)"},
  };
  std::string skipped;
  for (const bool editing : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.shown + (editing ? " editing" : " plain"));
      const bool latin = std::string(c.lang) == Latin1Locale::NAME;
      if ((latin && !latin1.made()) || (!latin && !localeExists(c.lang))) {
        skipped = std::string("the locale ") + c.lang + " is missing here";
        continue;
      }
      const LocalePath locale_path(latin ? latin1.path() : "");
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
      terminal.type("q\n");
      EXPECT_EQ(terminal.exitStatus(), 0);
      EXPECT_EQ(terminal.screen().find(c.stored), std::string::npos) << terminal.screen();
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

#if WEBPAGES_HAVE_READLINE
const std::string ARROW_UP = "\x1b[A";
const std::string CTRL_R = "\x12";
const std::string CTRL_G = "\x07";
const std::string CTRL_U = "\x15";
// What every input error begins with.
const std::string INPUT_ERROR = UNKNOWN_COMMAND.substr(2, UNKNOWN_COMMAND.find(':') - 2);

// In every multibyte locale every byte typed reaches the program as it
// was typed, an incomplete or invalid sequence included, and the keys after
// it are read as typed: the listing shows what was stored, in the locale's
// visible form.
TEST(VisibleFormTest, EveryByteTypedIsKeptInMultibyteLocales) {
  const MadeLocales locales({{"ja_JP", "EUC-JP"}, {"zh_CN", "GB18030"}});
  const struct {
    const char* lang;
    std::string typed;  // after "i a"
    std::string shown;  // "a" and it in the listing
  } cases[] = {
      {"ja_JP.EUC-JP",
       "\x8e"
       "b",
       R"(a\216b)"},  // SS2, then no second byte
      {"ja_JP.EUC-JP",
       "\x8f\xa1"
       "b",
       R"(a\217\241b)"},                          // SS3, cut short
      {"ja_JP.EUC-JP", "\xa4\xa2", "a\xa4\xa2"},  // a whole character
      {"zh_CN.GB18030",
       "\x81"
       "0c",
       R"(a\2010c)"},                                              // four bytes begun, two given
      {"zh_CN.GB18030", "\x81\x30\x84\x36", "a\x81\x30\x84\x36"},  // U+00A5, whole
  };
  std::string skipped;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang + (" " + c.shown));
    if (!locales.made(c.lang)) {
      skipped = std::string("the locale ") + c.lang + " could not be made here";
      continue;
    }
    const LocalePath locale_path(locales.path());
    TempDir dir;
    TerminalOptions options;
    options.lang = c.lang;
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    ASSERT_TRUE(terminal.plays({
        {"i a" + c.typed + "\n", {MENU}},
        {"i xyz\n", {MENU}},
        {"p\n", {onScreen(listing({c.shown, "xyz"})), MENU}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(terminal.screen().find(INPUT_ERROR), std::string::npos) << terminal.screen();
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

// In a multibyte charset with shift states (TCVN5712-1), which readline
// cannot draw, lines are read in line mode, and a long listing still goes
// through the pager.
TEST(VisibleFormTest, ACharsetWithShiftStatesIsReadInLineMode) {
  const char* const TCVN = "vi_VN.TCVN5712-1";
  const MadeLocales locales({{"vi_VN", "TCVN5712-1"}});
  if (!locales.made(TCVN)) GTEST_SKIP() << "the locale " << TCVN << " could not be made here";
  const LocalePath locale_path(locales.path());
  TempDir dir;
  const std::vector<std::string> urls = writePages(dir, 40, "a\xa1");
  TerminalOptions options;
  options.lang = TCVN;
  options.rows = 24;
  options.columns = 80;
  options.pager = recordingPager(dir, "cat");
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("40"));
  ASSERT_TRUE(terminal.plays({
      {"i b\xa1\n", {MENU}},
      {"w b\xa1\n", {onScreen(positionAnswer(40)), MENU}},
      {"p\n", {MENU}},
      {"q\n", {}},
  }));
  EXPECT_EQ(terminal.exitStatus(), 0);
  std::vector<std::string> shown = urls;
  shown.emplace_back("b\xa1");
  EXPECT_EQ(dir.read("recorded"), listing(shown));
}

// Whether the C library prints `code` in the locale `name` and gives it a
// width: a terminal that asks it shows what it prints.
bool localePrints(const char* name, wchar_t code) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr) return false;
  const bool prints = iswprint_l(static_cast<wint_t>(code), locale) != 0;
  const locale_t old = uselocale(locale);
  const bool has_width = wcwidth(code) >= 0;
  uselocale(old);
  freelocale(locale);
  return prints && has_width;
}

// A character that the table counts as assigned but the locale does not
// print (glibc 2.36 knows none of Unicode 15's) never reaches the terminal
// raw: the listing, the line typed and Tab's list show its bytes as \ooo.
TEST(VisibleFormTest, WhatTheLocaleCannotPrintIsEscaped) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const struct {
    wchar_t code;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {0x1F6DC, "\U0001F6DC", R"(\360\237\233\234)"},  // WIRELESS, of Unicode 15
      {0x31350, "\U00031350", R"(\360\261\215\220)"},  // a CJK ideograph of Unicode 15
  };
  std::string skipped;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    if (localePrints("C.UTF-8", c.code)) {
      skipped = "the C library here prints " + c.shown;
      continue;
    }
    TempDir dir;
    dir.write("URLs", "a" + c.bytes + "b\nhttps://t/1\nhttps://t/2\n");
    TerminalOptions options;
    options.lang = "C.UTF-8";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("3"));
    ASSERT_TRUE(terminal.plays({
        {"p\n",
         {"\n" + onScreen(listing({"a" + c.shown + "b", "https://t/1", "https://t/2"})), MENU}},
        {"m a" + c.bytes + "b", {"m a" + c.shown + "b"}},
        {"\n", {"Yes, it has been seen.", MENU}},
        {"x" + c.bytes + "ihttps://t/\t\t",
         {"x" + c.shown + "ihttps://t/1", "x" + c.shown + "ihttps://t/2"}},
        {CTRL_U + "q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(terminal.screen().find(c.bytes), std::string::npos) << terminal.screen();
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

// Tab never offers a stored URL that would show changed: the one that
// shows as it is is the only match, and completes.
TEST(VisibleFormTest, TabOffersNoUrlThatWouldShowChanged) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  TempDir dir;
  dir.write("URLs",
            "https://f.example/\u2061\nhttps://f.example/\u00ad\n"
            "https://f.example/\U000E0041\nhttps://f.example/\u3000\nhttps://f.example/ok\n");
  TerminalOptions options;
  options.lang = "C.UTF-8";
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("5"));
  terminal.type("w https://f\t\n");
  ASSERT_TRUE(terminal.shows(" is in position 4 of array."));
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0);
}

// What the person types or pastes is drawn again only in the visible form,
// on every road: the line as typed and as Enter leaves it, the line
// recalled with Up, the search of Ctrl-R and the line it finds, and Tab's
// list of matches with the typed text in front. What was typed is looked
// up as typed.
TEST(VisibleFormTest, TypedTextIsDrawnVisibly) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const struct {
    const char* name;
    std::string typed;
    std::string shown;
    bool searched;  // Ctrl-R searches for it; a byte that is no character
                    // ends the search, and goes in the line
  } cases[] = {
      // NOLINTBEGIN(misc-misleading-bidirectional): U+202E is one of the cases
      {"U+009B", "\xc2\x9b", R"(\302\233)", true},
      {"a lone 0x9B", "\x9b", R"(\233)", false},
      {"U+202E", "\u202e", R"(\342\200\256)", true},
      // NOLINTEND(misc-misleading-bidirectional)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string stored = "http://x" + c.typed + "y";
    dir.write("URLs", "http://a1\nhttp://a2\n" + stored + "\n");
    TerminalOptions options;
    options.lang = "C.UTF-8";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("2"));
    // The line, then Enter: the URL typed is the one looked up.
    terminal.type("w http://x" + c.typed + "y");
    ASSERT_TRUE(terminal.shows("w http://x" + c.shown + "y"));
    terminal.type("\n");
    ASSERT_TRUE(terminal.shows(NOT_IN_LIST.substr(1, NOT_IN_LIST.size() - 2)));
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("i " + stored + "\n");
    ASSERT_TRUE(terminal.shows(MENU));
    // Up recalls it.
    terminal.type(ARROW_UP);
    ASSERT_TRUE(terminal.shows("i http://x" + c.shown + "y"));
    terminal.type(CTRL_U + "m " + stored + "\n");
    ASSERT_TRUE(terminal.shows("Yes, it has been seen."));
    ASSERT_TRUE(terminal.shows(MENU));
    // Ctrl-R: what is searched for, and the line found, where readline
    // may mark the match.
    terminal.type(CTRL_R + c.typed);
    if (c.searched) {
      ASSERT_TRUE(terminal.shows(c.shown + "': m http://x"));
    }
    ASSERT_TRUE(terminal.shows(c.shown));
    terminal.type(CTRL_G);
    // Tab's list, with the typed text before the word.
    terminal.type(c.typed + "whttp://a\t\t");
    ASSERT_TRUE(terminal.shows(c.shown + "whttp://a1"));
    ASSERT_TRUE(terminal.shows(c.shown + "whttp://a2"));
    terminal.type(CTRL_U + "q\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(terminal.screen().find(c.typed), std::string::npos) << terminal.screen();
  }
}

// A character drawn in the visible form is one character to the keys:
// Backspace, Delete, Left and Right (and vi's x, X, h and l) take it alone,
// and never a letter with it, and the cursor then stands where the line,
// as drawn, puts it. The line is typed after "i ", on the row of the menu
// prompt's last words, and stored as the keys left it.
TEST(VisibleFormTest, ACharacterDrawnVisiblyEditsAsOne) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const std::string BACKSPACE = "\x7f";
  const std::string DELETE = "\x1b[3~";
  const std::string LEFT = "\x1b[D";
  const std::string RIGHT = "\x1b[C";
  const std::string ESCAPE = "\x1b";
  const std::string ZWSP = "\u200b";
  const std::string RLO = "\u202e";  // NOLINT(misc-misleading-bidirectional): a case
  const std::string CSI = "\u009b";
  const struct {
    const char* name;
    bool vi;
    std::string keys;    // typed after "i "
    std::string shown;   // the line drawn after them
    std::size_t cursor;  // the columns of it before the cursor
    std::string listed;  // the URL stored, as the listing shows it
  } cases[] = {
      {"Backspace after ZWSP", false, "ab" + ZWSP + BACKSPACE, "ab", 2, "ab"},
      {"Backspace after ZWSP, before c", false, "ab" + ZWSP + "c" + LEFT + BACKSPACE, "abc", 2,
       "abc"},
      {"Backspace after the second ZWSP", false, "ab" + ZWSP + ZWSP + BACKSPACE,
       R"(ab\342\200\213)", 14, R"(ab\342\200\213)"},
      {"Left from the end", false, "ab" + ZWSP + LEFT, R"(ab\342\200\213)", 2, R"(ab\342\200\213)"},
      {"Left, Right", false, "ab" + ZWSP + LEFT + LEFT + RIGHT, R"(ab\342\200\213)", 2,
       R"(ab\342\200\213)"},
      {"Delete on U+202E", false, "ab" + RLO + "c" + LEFT + LEFT + DELETE, "abc", 2, "abc"},
      {"Backspace after U+009B", false, "ab" + CSI + BACKSPACE, "ab", 2, "ab"},
      {"M-2 Backspace", false, "abc" + ZWSP + ESCAPE + "2" + BACKSPACE, "ab", 2, "ab"},
      {"M-2 Left, Delete", false, "ab" + ZWSP + "c" + ESCAPE + "2" + LEFT + DELETE, "abc", 2,
       "abc"},
      {"vi: l, x", true, "ab" + ZWSP + ESCAPE + "0llllx", "ab", 1, "ab"},
      {"vi: X", true, "ab" + ZWSP + "c" + ESCAPE + "X", "abc", 2, "abc"},
  };
  // The row where the line is drawn, after the prompt's last words.
  const std::vector<std::string> prompt_rows = rowsOf(MENU_PROMPT.substr(1) + "i _", 80);
  const std::string lead = prompt_rows.back().substr(0, prompt_rows.back().size() - 1);
  const int row = 2 + static_cast<int>(prompt_rows.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("inputrc", c.vi ? "set editing-mode vi\n" : "");
    TerminalOptions options;
    options.lang = "C.UTF-8";
    options.inputrc = dir.path() + "/inputrc";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    ASSERT_TRUE(terminal.plays({
        {"i " + c.keys,
         {},
         Sight().row(row, lead + c.shown).cursorAt(row, static_cast<int>(lead.size() + c.cursor))},
        {"\np\n", {onScreen(listing({c.listed})), MENU}},
        {"q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// A resize redraws the prompt once and the line after it, with no stale
// rows, whatever the line holds: the rows the line takes are those of its
// visible form, which tmux rewraps to the new width. The same length of
// ASCII is the case that always worked.
TEST(VisibleFormTest, AResizeRedrawsALineDrawnVisibly) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  if (!tmuxIsInstalled()) GTEST_SKIP() << "tmux is not installed here";
  const auto times = [](const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
  };
  const struct {
    const char* name;
    std::string typed;
    std::string shown;
  } cases[] = {
      // NOLINTBEGIN(misc-misleading-bidirectional): U+202E is one of the cases
      {"U+202E", times("\u202e", 30), times(R"(\342\200\256)", 30)},
      // NOLINTEND(misc-misleading-bidirectional)
      {"ZWSP", times("\u200b", 30), times(R"(\342\200\213)", 30)},
      {"a C0 byte", times("\x16\x01", 30), times(R"(\001)", 30)},  // each after Ctrl-V
      {"a lone 0x9B", times("\x9b", 30), times(R"(\233)", 30)},
      {"soft hyphens", times("\u00ad", 30), times(R"(\302\255)", 30)},
      {"ASCII", times("abcdefghijkl", 30), times("abcdefghijkl", 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TmuxTerminal terminal(dir, {}, 24, 80, "C.UTF-8");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    std::string session = COUNT_PROMPT + "1\n" + MENU_PROMPT;
    terminal.type("i " + c.typed);
    session += "i " + c.shown;
    ASSERT_TRUE(terminal.endsWith(rowsOf(session, 80)));
    EXPECT_EQ(terminal.transcript(), rowsOf(session, 80));
    terminal.resize(24, 60);
    EXPECT_TRUE(terminal.endsWith(rowsOf(session, 60)));
    EXPECT_EQ(terminal.transcript(), rowsOf(session, 60));
  }
}

// Before a long list of matches the question readline asks comes whether
// the text before them shows as it is or in the visible form; n leaves the
// line as it was, and y lists the matches, in the visible form.
TEST(VisibleFormTest, ALongListOfMatchesIsAskedAbout) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const struct {
    const char* name;
    std::string lead;    // typed before the URL word
    std::string shown;   // as the screen shows it
    std::string listed;  // before each match listed: the part of readline's word
  } cases[] = {
      {"shown as it is", "i ", "i ", ""},
      {"shown in the visible form", "x\u009bi", R"(x\302\233i)", R"(x\302\233i)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "https://z/" + std::to_string(i) + "\n";
    dir.write("URLs", text);
    TerminalOptions options;
    options.lang = "C.UTF-8";
    PtySession terminal(dir.path(), {}, options);
    ASSERT_TRUE(terminal.opensMenuWith("200"));
    ASSERT_TRUE(terminal.plays({
        {c.lead + "https://z/\t\t", {"Display all 200 possibilities? (y or n)"}},
        // n: the prompt and the line again, nothing listed.
        {"n", {MENU + c.shown + "https://z/"}},
        {"\t\t", {"Display all 200 possibilities? (y or n)"}},
        {"y", {c.listed + "https://z/0", c.listed + "https://z/1", "--More--"}},
        {"q", {MENU + c.shown + "https://z/"}},
        {CTRL_U + "q\n", {}},
    }));
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(terminal.screen().find("https://z/199"), std::string::npos) << "listed after n";
  }
}

// The rows of a listing are those the terminal wraps it into: a wide
// character that does not fit in the last column starts the next row.
TEST(VisibleFormTest, RowsAsTheTerminalWrapsWideCharacters) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  TempDir dir;
  // In 81 columns, 81 characters of two columns each take three rows, 40
  // to a row, where 162 columns would take two. Six of them, with the
  // eight rows around the listing (the line end after p, the listing's
  // blank lines, the total and the prompt of two rows), take 26 rows of a
  // window of 20, or 20 if counted by columns alone.
  std::vector<std::string> urls;
  std::string text;
  for (int i = 0; i < 6; ++i) {
    std::string url;
    for (int j = 0; j < 81; ++j) url += "\xe4\xb8" + std::string(1, static_cast<char>(0x80 + i));
    urls.push_back(url);
    text += url + "\n";
  }
  dir.write("URLs", text);
  const std::string pager = dir.path() + "/pager.sh";
  dir.write("pager.sh", "#!/bin/sh\ncat > '" + dir.path() + "/recorded'\n");
  chmod(pager.c_str(), 0755);
  TerminalOptions options;
  options.rows = 20;
  options.columns = 81;
  options.lang = "C.UTF-8";
  options.pager = pager;
  PtySession terminal(dir.path(), {}, options);
  ASSERT_TRUE(terminal.opensMenuWith("6"));
  terminal.type("p\n");
  ASSERT_TRUE(terminal.shows(MENU));
  terminal.type("q\n");
  EXPECT_EQ(terminal.exitStatus(), 0);
  std::string listing = "\n\n";
  for (const std::string& url : urls) listing += url + "\n";
  listing += "\n Total:  6 pages \n";
  // Compared, not printed: the listing is long.
  EXPECT_TRUE(dir.read("recorded") == listing) << "not paged, or paged otherwise";
}
#endif

// At a terminal, the count prompt says on standard error what it wants
// after an answer it does not take, with line editing and without; the
// prompt comes again as before.
TEST(VisibleFormTest, TheCountPromptSaysWhatItWants) {
  const std::string reason =
      "webpages: the number of pages must be a whole number from 1 to 100000";
  for (const bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "editing" : "plain");
    TempDir dir;
    PtySession terminal(dir.path(), editing ? std::vector<std::string>{}
                                            : std::vector<std::string>{"--no-line-editing"});
    ASSERT_TRUE(terminal.shows(COUNT));
    for (const char* answer : {"0", "200000"}) {
      SCOPED_TRACE(answer);
      terminal.type(std::string(answer) + "\n");
      ASSERT_TRUE(terminal.shows(reason + "\r\n"));
      ASSERT_TRUE(terminal.shows(COUNT));
    }
    terminal.type("1\n");
    ASSERT_TRUE(terminal.shows(MENU));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
  }
}

// At a terminal, a page file named on the command line that did not exist
// is named on standard error once created; the default one is made without
// a word.
TEST(VisibleFormTest, ACreatedPageFileIsNamed) {
  const struct {
    std::vector<std::string> args;
    const char* file;
    std::string message;  // "" for none
  } cases[] = {
      {{"--file=mistyped.txt"},
       "mistyped.txt",
       "webpages: created the empty page file 'mistyped.txt'\r\n"},
      {{}, "URLs", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    PtySession terminal(dir.path(), c.args);
    ASSERT_TRUE(terminal.opensMenuWith("1"));
    terminal.type("q\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
    EXPECT_EQ(dir.read(c.file), "");
    if (c.message.empty()) {
      EXPECT_EQ(terminal.screen().find("webpages:"), std::string::npos) << terminal.screen();
    } else {
      EXPECT_NE(terminal.screen().find(c.message), std::string::npos) << terminal.screen();
    }
  }
}

// Through pipes standard error stays silent for both.
TEST(VisibleFormTest, NoReasonsThroughAPipe) {
  TempDir dir;
  ProgramOptions options;
  options.args = {"--file=mistyped.txt"};
  const ProgramResult result =
      runProgram(WEBPAGES_BINARY, dir.path(), "0\n200000\n1\nq\n", options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, COUNT_PROMPT + COUNT_PROMPT + COUNT_PROMPT + MENU_PROMPT + "\n");
  EXPECT_EQ(dir.read("mistyped.txt"), "");
}

}  // namespace
}  // namespace webpages::testing
