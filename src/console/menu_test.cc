#include "console/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "string_console.h"

namespace webpages {
namespace {

using namespace testing;  // the program's texts and helpers

const std::string URL = pass(true);             // a pass of i, d, m or w
const std::string PLAIN = pass(false);          // a pass of any other command
const std::string AT_END = MENU_PROMPT + "\n";  // the input ended at the command

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(MenuTest, AnswersEachCommand) {
  const std::string k999(999, 'u');
  const struct {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"quit", "q", PLAIN},
      {"quit ends the menu", "q p", PLAIN},
      {"blank lines do nothing", "\n\n \t\nq", PLAIN},
      {"unknown commands", "x I Q q",
       PLAIN + UNKNOWN_COMMAND + PLAIN + UNKNOWN_COMMAND + PLAIN + UNKNOWN_COMMAND + PLAIN},
      {"odd bytes are commands", std::string("\0\x80\xff q", 5),
       PLAIN + UNKNOWN_COMMAND + PLAIN + UNKNOWN_COMMAND + PLAIN + UNKNOWN_COMMAND + PLAIN},
      {"member", "i a m a m b q", URL + URL + SEEN + URL + NOT_SEEN + PLAIN},
      {"URL on the command's line", "iabc\nmabc\nq", URL + URL + SEEN + PLAIN},
      {"a word is read letter by letter", "mix q", URL + NOT_SEEN + PLAIN},
      {"where, last copy", "i a i b i c i a w a w b w z q",
       URL + URL + URL + URL + URL + positionAnswer(3) + URL + positionAnswer(1) + URL +
           NOT_IN_LIST + PLAIN},
      {"case matters", "i http://A.com/X m http://a.com/X w http://a.com/x q",
       URL + URL + NOT_SEEN + URL + NOT_IN_LIST + PLAIN},
      {"print", "i a i b i a p q", URL + URL + URL + PLAIN + listing({"a", "b", "a"}) + PLAIN},
      {"print empty", "p q", PLAIN + listing({}) + PLAIN},
      {"delete and sort write nothing", "i b i a d b s p q",
       URL + URL + URL + PLAIN + PLAIN + listing({"a"}) + PLAIN},
      {"insert then delete leaves the list as it was", "i a i x d x p q",
       URL + URL + URL + PLAIN + listing({"a"}) + PLAIN},
      {"delete takes the copy stored last", "i a i b i a d a w a p q",
       URL + URL + URL + URL + URL + positionAnswer(0) + PLAIN + listing({"a", "b"}) + PLAIN},
      {"sort orders by bytes", "i b i B i \x80 i a i ab s p q",
       URL + URL + URL + URL + URL + PLAIN + PLAIN + listing({"B", "a", "ab", "b", "\x80"}) +
           PLAIN},
      {"999 characters fit", "i" + k999 + " w" + k999 + " q",
       URL + URL + positionAnswer(0) + PLAIN},
      {"1000 characters do not", "i" + k999 + "v p q",
       URL + URL_TOO_LONG + PLAIN + listing({}) + PLAIN},
      {"a long word is never read as commands", "m" + k999 + "qqq p q",
       URL + URL_TOO_LONG + PLAIN + listing({}) + PLAIN},
      {"a too long URL among queries", "i a m a w a m " + k999 + "v w a m b q",
       URL + URL + SEEN + URL + positionAnswer(0) + URL + URL_TOO_LONG + URL + positionAnswer(0) +
           URL + NOT_SEEN + PLAIN},
      {"queries ended by the end of input", "i a m a w a",
       URL + URL + SEEN + URL + positionAnswer(0) + AT_END},
      {"too long at the end of input", "i" + k999 + "vv", URL + URL_TOO_LONG + AT_END},
      {"NUL ends a URL's text", std::string("ia\0b m a q", 10), URL + URL + SEEN + PLAIN},
      {"NUL counts toward the length", "i" + std::string("a\0", 2) + std::string(998, 'b') + " p q",
       URL + URL_TOO_LONG + PLAIN + listing({}) + PLAIN},
      {"end at the command", "", AT_END},
      {"end after blanks", " \n\t", AT_END},
      {"end before the URL", "i", MENU_PROMPT + URL_PROMPT_TEXT + "\n"},
      {"end in blanks before the URL", "p m \n ",
       PLAIN + listing({}) + MENU_PROMPT + URL_PROMPT_TEXT + "\n"},
      {"a URL ended by the end of input counts", "i a m a", URL + URL + SEEN + AT_END},
      {"commands with no blank between them", std::string(300, '\0') + "xq",
       repeated(PLAIN + UNKNOWN_COMMAND, 301) + PLAIN},
      {"a query whose word is the rest of a long run", std::string(5000, 'm') + " m m q",
       URL + URL_TOO_LONG + URL + NOT_SEEN + PLAIN},
  };
  for (const auto& c : cases) {
    // Given whole, runs of queries are answered together; a byte at a time,
    // one by one.
    for (const std::size_t chunk : {ChunkedStringBuf::WHOLE, std::size_t{1}}) {
      WebPageList list;
      EXPECT_EQ(runMenuOn(c.input, list, chunk), c.output) << c.name << ", chunk " << chunk;
    }
  }
}

TEST(MenuTest, RunsOfQueriesAnswerAsOneByOne) {
  // Pages 0 to 9 hold u0 to u9, then u0 again, then u3 goes.
  std::string setup;
  for (int i = 0; i < 10; ++i) setup += "i u" + std::to_string(i) + "\n";
  setup += "i u0\nd u3\n";
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += URL;
  // 150 queries, more than one run holds, over stored, deleted and absent
  // URLs, with other commands between some of them.
  std::string queries;
  for (int i = 0; i < 150; ++i) {
    const int page = i % 12;  // 10 and 11 are absent
    const std::string url = "u" + std::to_string(page);
    // A NUL ends the URL's text.
    const std::string typed = i % 5 == 4 ? url + std::string("\0u1", 3) : url;
    const bool stored = page < 10 && page != 3;
    if (i % 2 == 0) {
      queries += "m " + typed + "\n";
      expected += URL + (stored ? SEEN : NOT_SEEN);
    } else {
      queries += "w\t" + typed + "\r\n";
      // u0's last copy is at 9 once u3 has gone; pages after u3 moved up.
      const std::int32_t position = page == 0 ? 9 : page < 3 ? page : page - 1;
      expected += URL + (stored ? positionAnswer(position) : NOT_IN_LIST);
    }
    if (i % 37 == 36) {
      queries += "x\n";
      expected += PLAIN + UNKNOWN_COMMAND;
    }
  }
  queries += "q\n";
  expected += PLAIN;
  for (const std::size_t chunk :
       {ChunkedStringBuf::WHOLE, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    WebPageList list;
    EXPECT_EQ(runMenuOn(setup + queries, list, chunk), expected) << "chunk " << chunk;
  }
}

// Runs of d commands, carried out together when they lie whole in the
// buffer, delete as one by one would: the copy stored last, a URL twice in
// a run, URLs not in the list, and a NUL that ends the URL's text.
TEST(MenuTest, RunsOfDeletesRemoveAsOneByOne) {
  std::string input;
  std::vector<std::string> model;
  for (int i = 0; i < 80; ++i) {
    const std::string url = "u" + std::to_string(i % 40);
    input += "i " + url + "\n";
    model.push_back(url);
  }
  for (int i = 0; i < 150; ++i) {
    const std::string url = "u" + std::to_string((i * 7) % 45);  // 40 to 44 are absent
    const std::string typed = i % 9 == 8 ? url + std::string("\0u1", 3) : url;
    input.append(i % 4 == 0 ? "d\t" : "d ").append(typed).append("\n");
    const auto last = std::find(model.rbegin(), model.rend(), url);
    if (last != model.rend()) model.erase(std::next(last).base());
    if (i % 60 == 59) input += "x\n";
  }
  input += "q\n";
  std::string expected;
  for (int i = 0; i < 80 + 150; ++i) {
    expected += URL;
    if (i >= 80 && (i - 80) % 60 == 59) expected.append(PLAIN).append(UNKNOWN_COMMAND);
  }
  expected += PLAIN;
  for (const std::size_t chunk :
       {ChunkedStringBuf::WHOLE, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    WebPageList list;
    EXPECT_EQ(runMenuOn(input, list, chunk), expected) << "chunk " << chunk;
    EXPECT_EQ(urlsOf(list), model) << "chunk " << chunk;
  }
}

// Runs of i commands, stored together when they lie whole in the buffer,
// answer and store as one by one would, a list that fills up in the middle
// of a run included.
TEST(MenuTest, RunsOfInsertsStoreAsOneByOne) {
  std::string inserts;
  std::vector<std::string> stored;
  for (int i = 0; i < 150; ++i) {
    const std::string url = "u" + std::to_string(i % 40);  // with copies
    // A NUL ends the URL's text.
    const std::string typed = i % 7 == 6 ? url + std::string("\0tail", 5) : url;
    inserts.append(i % 3 == 0 ? "i\t" : "i ").append(typed).append("\n");
    stored.push_back(url);
    if (i % 50 == 49) inserts += "x\n";
  }
  inserts += "q\n";
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    expected += URL;
    if (i % 50 == 49) expected.append(PLAIN).append(UNKNOWN_COMMAND);
  }
  expected += PLAIN;
  for (const std::size_t chunk :
       {ChunkedStringBuf::WHOLE, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    WebPageList list;
    EXPECT_EQ(runMenuOn(inserts, list, chunk), expected) << "chunk " << chunk;
    EXPECT_EQ(urlsOf(list), stored) << "chunk " << chunk;
  }
  const std::string filled =
      URL + URL + URL + LIST_FULL + URL + LIST_FULL + URL + positionAnswer(MAX_PAGES - 1) + PLAIN;
  for (const std::size_t chunk : {ChunkedStringBuf::WHOLE, std::size_t{1}}) {
    auto list = std::make_unique<WebPageList>();
    for (std::int32_t i = 0; i < MAX_PAGES - 2; ++i) list->insert(std::to_string(i));
    EXPECT_EQ(runMenuOn("i a i b i c i d w b q", *list, chunk), filled) << "chunk " << chunk;
    EXPECT_EQ(list->count(), MAX_PAGES) << "chunk " << chunk;
  }
}

TEST(MenuTest, UrlEndedByTheEndOfInputIsStored) {
  WebPageList list;
  EXPECT_EQ(runMenuOn("i abc", list), URL + AT_END);
  EXPECT_EQ(urlsOf(list), std::vector<std::string>{"abc"});
}

TEST(MenuTest, CommandWhoseUrlNeverCameIsNotCarriedOut) {
  WebPageList list;
  list.insert("a");
  EXPECT_EQ(runMenuOn("d  ", list), MENU_PROMPT + URL_PROMPT_TEXT + "\n");
  EXPECT_EQ(urlsOf(list), std::vector<std::string>{"a"});
}

TEST(MenuTest, FullListRefusesInserts) {
  auto list = std::make_unique<WebPageList>();
  for (std::int32_t i = 0; i < MAX_PAGES; ++i) list->insert(std::to_string(i));
  EXPECT_EQ(
      runMenuOn("i x m x d 7 i x w x q", *list),
      URL + LIST_FULL + URL + NOT_SEEN + URL + URL + URL + positionAnswer(MAX_PAGES - 1) + PLAIN);
}

// Gives one line per read, as a line editor does; a line of its own that
// is a single \x03 is a read that the person cut short with Ctrl-C, on an
// empty line, and \x03 after text one cut short on a typed line. Records
// what each read was for.
class TypedLines : public InputSource {
 public:
  explicit TypedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::vector<Awaiting> awaited;

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override {
    awaited.push_back(awaiting());
    if (next_ == lines_.size()) return 0;
    const std::string& line = lines_[next_++];
    if (line.back() == '\x03') {
      setInterrupt(line.size() == 1 ? Interrupt::ON_EMPTY_LINE : Interrupt::ON_TYPED_LINE);
      return 0;
    }
    const std::string text = line + "\n";
    EXPECT_LE(text.size(), static_cast<std::size_t>(size));
    text.copy(bytes, text.size());
    return static_cast<std::streamsize>(text.size());
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

std::string runMenuOnLines(TypedLines& lines, WebPageList& list,
                           const std::optional<TerminalDisplay>& terminal = std::nullopt) {
  StringSink written;
  ConsoleOutput out(written);
  ConsoleInput in(lines, out);
  runMenu(in, out, list, terminal);
  out.flush();
  return written.str();
}

// Ctrl-C drops the line being typed, and the command that waits for its
// URL, and the menu goes on with the list as it was.
TEST(MenuTest, AnInterruptDropsTheLineAndGoesOn) {
  WebPageList list;
  TypedLines lines({"i a", "\x03", "i", "b\x03", "m a w", "\x03", "half\x03", "p", "q"});
  EXPECT_EQ(runMenuOnLines(lines, list),
            URL + MENU_PROMPT + HOW_TO_LEAVE + MENU_PROMPT + URL_PROMPT_TEXT + URL + SEEN +
                MENU_PROMPT + URL_PROMPT_TEXT + MENU_PROMPT + PLAIN + listing({"a"}) + PLAIN);
  EXPECT_EQ(lines.awaited,
            (std::vector<Awaiting>{Awaiting::COMMAND, Awaiting::COMMAND, Awaiting::COMMAND,
                                   Awaiting::URL, Awaiting::COMMAND, Awaiting::URL,
                                   Awaiting::COMMAND, Awaiting::COMMAND, Awaiting::COMMAND}));
}

// A Ctrl-C while the commands read ahead are carried out drops those not
// yet carried out. Where the terminal's own line mode dropped the line
// being typed, unseen, the menu says how to leave, as at a menu line.
TEST(MenuTest, AnInterruptDropsTheCommandsReadAhead) {
  for (const Interrupt how : {Interrupt::ON_TYPED_LINE, Interrupt::ON_EMPTY_LINE}) {
    const bool line_mode = how == Interrupt::ON_EMPTY_LINE;
    WebPageList list;
    // Asked before each command: the Ctrl-C comes after i a, the first of
    // the line.
    TestSeam seam;
    seam.interrupt_at = 2;
    seam.interrupt = how;
    TypedLines lines({"i a i b", "m b", "q"});
    std::string expected = URL;
    if (line_mode) expected += HOW_TO_LEAVE;
    expected += URL;
    expected += NOT_SEEN;
    expected += PLAIN;
    EXPECT_EQ(runMenuOnLines(lines, list, TerminalDisplay{Charset::UTF8, &seam}), expected)
        << (line_mode ? "line mode" : "line editing");
    EXPECT_EQ(urlsOf(list), std::vector<std::string>{"a"})
        << (line_mode ? "line mode" : "line editing");
  }
}

// Ctrl-C stops a listing written to the terminal at a line end, with no
// total; the rest of the line typed with the p goes too. So it does while
// the listing is still short enough for the window, with a pager.
TEST(MenuTest, AnInterruptStopsAListing) {
  for (const std::optional<Window> window :
       {std::optional<Window>(), std::optional(Window{80, 50})}) {
    WebPageList list;
    for (const char* url : {"u0", "u1", "u2", "u3"}) list.insert(url);
    // Asked before the command, then before each page: the Ctrl-C comes
    // before u2.
    TestSeam seam;
    seam.interrupt_at = 4;
    seam.window = window;
    TypedLines lines({"p m u0", "p", "q"});
    std::string expected = PLAIN;
    expected += "\n\nu0\nu1\n";
    expected += PLAIN;
    expected += listing({"u0", "u1", "u2", "u3"});
    expected += PLAIN;
    EXPECT_EQ(runMenuOnLines(lines, list, TerminalDisplay{Charset::UTF8, &seam}), expected)
        << (window ? "with a pager" : "without");
    EXPECT_EQ(seam.started, 0) << (window ? "with a pager" : "without");
  }
}

// A listing goes through the pager exactly when it is taller than the
// window, counting the lines up to the next prompt, and the pager gets
// what the terminal would have shown: the rows counted first, then the
// rest.
TEST(MenuTest, PagesAListingTallerThanTheWindow) {
  std::vector<std::string> thirty(30);
  for (std::size_t i = 0; i < thirty.size(); ++i) thirty[i] = "u" + std::to_string(i);
  const std::vector<std::string> ten(thirty.begin(), thirty.begin() + 10);
  const struct {
    std::vector<std::string> urls;
    std::size_t columns;
    std::size_t rows;
    bool taller;
  } cases[] = {
      // 3 lines before the pages, 3 after them (the total of 17 columns),
      // and a prompt of 96 columns, with the cursor after it.
      {{}, 200, 7, false},
      {{}, 200, 6, true},
      {{}, 80, 7, true},
      {{}, 80, 8, false},
      // A prompt that fills its last row has the cursor on the next.
      {{}, 97, 7, false},  // the prompt's blanks at its ends take a column each
      {{}, 96, 8, false},
      {{}, 96, 7, true},
      {{}, 48, 9, false},
      {{}, 48, 8, true},
      {{}, 32, 10, false},
      {{}, 32, 9, true},
      // The total wraps too: 17 rows at width 1, and the prompt 96 and the
      // cursor's.
      {{}, 1, 119, false},
      {{}, 1, 118, true},
      {ten, 4, 45, false},  // the total of 18 columns on 5 rows, the prompt on 25
      {ten, 4, 44, true},
      {ten, 5, 39, false},  // 4 and 20
      {ten, 5, 38, true},
      {{"a", "b"}, 200, 9, false},
      {{"a", "b"}, 200, 8, true},
      {thirty, 200, 37, false},
      {thirty, 200, 36, true},                // the last URL passes the window
      {thirty, 200, 10, true},                // the rest goes to the pager uncounted
      {{std::string(81, 'x')}, 80, 9, true},  // wraps onto a second row
      {{std::string(81, 'x')}, 80, 10, false},
      {{std::string(80, 'x')}, 80, 9, false},
      {{std::string(20, '\x01')}, 80, 9, false},  // \001 takes four columns
      {{std::string(21, '\x01')}, 80, 9, true},
      {{std::string(40, '\\')}, 80, 9, false},  // a backslash shows as two
      {{std::string(41, '\\')}, 80, 9, true},
      {{""}, 200, 8, false},  // an empty URL takes a row too
      {{""}, 200, 7, true},
  };
  for (const auto& c : cases) {
    WebPageList list;
    for (const std::string& url : c.urls) list.insert(url);
    TestSeam seam;
    seam.window = Window{c.columns, c.rows};
    TypedLines lines({"p", "q"});
    const std::string written = runMenuOnLines(lines, list, TerminalDisplay{Charset::OTHER, &seam});
    const std::string name = std::to_string(c.urls.size()) + " URLs, " + std::to_string(c.columns) +
                             "x" + std::to_string(c.rows);
    EXPECT_EQ(seam.started, c.taller ? 1 : 0) << name;
    std::vector<std::string> shown;
    for (const std::string& url : c.urls) {
      std::string visible;
      for (const char byte : url) {
        visible += byte == '\x01' ? "\\001" : byte == '\\' ? "\\\\" : std::string(1, byte);
      }
      shown.push_back(visible);
    }
    EXPECT_EQ(seam.paged.text, c.taller ? listing(shown) : "") << name;
    std::string expected = PLAIN;
    if (!c.taller) expected += listing(shown);
    expected += PLAIN;
    EXPECT_EQ(written, expected) << name;
  }
}

// A wide character that does not fit in the last column of a row starts
// the next: three of them in a window 3 columns wide take three rows.
TEST(MenuTest, CountsTheRowsOfWideCharacters) {
  const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  }
  const std::string wide = "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad";  // three U+4E2D
  // 5 lines, a total of 17 columns on 6 rows, and a prompt of 96 columns
  // on 32 rows, with the cursor on a 33rd.
  for (const auto& [rows, taller] : {std::pair{47, false}, std::pair{46, true}}) {
    WebPageList list;
    list.insert(wide);
    TestSeam seam;
    seam.window = Window{3, static_cast<std::size_t>(rows)};
    TypedLines lines({"p", "q"});
    const std::string written = runMenuOnLines(lines, list, TerminalDisplay{Charset::UTF8, &seam});
    EXPECT_EQ(seam.started, taller ? 1 : 0) << rows << " rows";
    std::string expected = PLAIN;
    if (!taller) expected += listing({wide});
    expected += PLAIN;
    EXPECT_EQ(written, expected) << rows << " rows";
  }
  static_cast<void>(std::setlocale(LC_CTYPE, old_locale.c_str()));
}

// A pager that cannot start, or fails, leaves the whole listing written
// to the terminal; one that the person quit early (its writes fail) has
// shown it.
TEST(MenuTest, AListingThePagerDidNotShowIsWritten) {
  std::vector<std::string> urls(100);
  for (std::size_t i = 0; i < urls.size(); ++i) urls[i] = "u" + std::to_string(i);
  const std::string all = listing(urls);
  const struct {
    const char* name;
    std::size_t takes;  // the bytes the pager reads before it quits
    bool starts;
    bool shows;
    bool written;
  } cases[] = {
      {"shown", SIZE_MAX, true, true, false},       {"quit early", 10, true, true, false},
      {"not started", SIZE_MAX, false, true, true}, {"failed", SIZE_MAX, true, false, true},
      {"failed at once", 0, true, false, true},
  };
  for (const auto& c : cases) {
    WebPageList list;
    for (const std::string& url : urls) list.insert(url);
    TestSeam seam;
    seam.window = Window{80, 24};
    seam.starts = c.starts;
    seam.shows = c.shows;
    seam.paged.takes = c.takes;
    TypedLines lines({"p", "q"});
    const std::string written = runMenuOnLines(lines, list, TerminalDisplay{Charset::UTF8, &seam});
    EXPECT_EQ(seam.started, 1) << c.name;
    EXPECT_EQ(seam.paged.text, c.starts ? all.substr(0, c.takes) : "") << c.name;
    std::string expected = PLAIN;
    if (c.written) expected += all;
    expected += PLAIN;
    EXPECT_EQ(written, expected) << c.name;
  }
}

}  // namespace
}  // namespace webpages
