#include "console/visible_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/unicode_table.h"
#include "guarded_page.h"
#include "latin1_locale.h"

namespace webpages {
namespace {

// Sets the LC_CTYPE locale for one test, and puts the old one back.
class CtypeLocale {
 public:
  explicit CtypeLocale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
    loaded_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { static_cast<void>(std::setlocale(LC_CTYPE, old_.c_str())); }
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;
  bool loaded() const { return loaded_; }

 private:
  std::string old_;
  bool loaded_ = false;
};

// The UTF-8 of a locale that calls it so: the visible form shows a
// character as it is only where the table and the locale both print it.
constexpr const char* UTF8_LOCALE = "C.UTF-8";

TEST(VisibleTextTest, ShowsWhatATerminalActsOn) {
  const struct {
    std::string text;
    Charset charset;
    std::string shown;
  } cases[] = {
      {"https://a.example/", Charset::OTHER, "https://a.example/"},
      {"", Charset::OTHER, ""},
      {"a\x1b[6n", Charset::OTHER, "a\\033[6n"},
      {"\x1b[31mred", Charset::OTHER, "\\033[31mred"},  // the first byte
      {"\x01\t\n\r\x1f\x7f", Charset::OTHER, R"(\001\011\012\015\037\177)"},
      {"a\\b", Charset::OTHER, "a\\\\b"},  // a backslash, so that \033 is unambiguous
      // In the C locale, where the tests run, each byte from 0x80 up forms
      // no character.
      {"\x80\x9b\x9f\xa0\xff", Charset::OTHER, R"(\200\233\237\240\377)"},
      {"\xc2\x9b", Charset::OTHER, R"(\302\233)"},
      {"\xef\xbb\xbf", Charset::OTHER, R"(\357\273\277)"},  // U+FEFF in UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0x", Charset::UTF8, "\\302\\200\\302\\237\xc2\xa0x"},
      {"caf\xc3\xa9\x1b", Charset::UTF8, "caf\xc3\xa9\\033"},
      {"\xe4\xb8\xad", Charset::UTF8, "\xe4\xb8\xad"},  // a wide character
      // Bytes that form no character in UTF-8.
      {"\x9b\xc2", Charset::UTF8, R"(\233\302)"},
      {"a\xff\xfe", Charset::UTF8, R"(a\377\376)"},
      {"\xc0\x9b", Charset::UTF8, R"(\300\233)"},          // overlong
      {"\xed\xa0\x80", Charset::UTF8, R"(\355\240\200)"},  // a surrogate
      {"x\xe4\xb8", Charset::UTF8, R"(x\344\270)"},        // cut short
      {"\xe4\xb8x", Charset::UTF8, R"(\344\270x)"},
      // Characters that hide text or reorder it.
      // NOLINTBEGIN(misc-misleading-bidirectional): what is tested
      {"a\342\200\256b", Charset::UTF8, R"(a\342\200\256b)"},  // U+202E
      {"a\342\200\213b", Charset::UTF8, R"(a\342\200\213b)"},  // U+200B
      {"a\342\200\250b", Charset::UTF8, R"(a\342\200\250b)"},  // U+2028
      {"\342\201\246", Charset::UTF8, R"(\342\201\246)"},      // U+2066
      {"\357\273\277a", Charset::UTF8, R"(\357\273\277a)"},    // U+FEFF
      {"\342\200\256", Charset::OTHER, R"(\342\200\256)"},     // bytes, not U+202E
      // Format characters, default ignorables, unassigned code points and
      // noncharacters, wherever they stand.
      {"a\u061cb", Charset::UTF8, R"(a\330\234b)"},
      {"a\u2060\u2064b", Charset::UTF8, R"(a\342\201\240\342\201\244b)"},
      {"a\u180eb", Charset::UTF8, R"(a\341\240\216b)"},
      {"a\u00adb", Charset::UTF8, R"(a\302\255b)"},
      {"a\U000E0041b", Charset::UTF8, R"(a\363\240\201\201b)"},  // a tag
      {"a\ufe0fb", Charset::UTF8, R"(a\357\270\217b)"},          // a variation selector
      {"a\u3164b", Charset::UTF8, R"(a\343\205\244b)"},          // a Hangul filler, Lo
      {"a\u0378b", Charset::UTF8, R"(a\315\270b)"},              // unassigned
      {"a\ufdd0\U0010FFFF", Charset::UTF8, R"(a\357\267\220\364\217\277\277)"},
      {"a\ue000\U0010FFFDb", Charset::UTF8, "a\ue000\U0010FFFDb"},  // private use
      // Blanks of category Zs at the ends only, and a combining mark at the
      // start only.
      {"\u00a0a\u2003", Charset::UTF8, R"(\302\240a\342\200\203)"},
      {"a\u3000", Charset::UTF8, R"(a\343\200\200)"},
      {"a\u00a0\u3000b", Charset::UTF8, "a\u00a0\u3000b"},
      {"\u0301a\u0301", Charset::UTF8, "\\314\\201a\u0301"},
      // NOLINTEND(misc-misleading-bidirectional)
      // Blanks at either end, and only there.
      {"https://a/ ", Charset::UTF8, R"(https://a/\040)"},
      {" https://a/", Charset::OTHER, R"(\040https://a/)"},
      {"  a b  ", Charset::OTHER, R"(\040 a b \040)"},
      {" ", Charset::UTF8, R"(\040)"},
  };
  for (const auto& c : cases) {
    // The cases of other charsets are read by the C locale, where each
    // byte from 0x80 up forms no character.
    const CtypeLocale locale(c.charset == Charset::UTF8 ? UTF8_LOCALE : "C");
    if (!locale.loaded()) GTEST_SKIP() << "the locale " << UTF8_LOCALE << " is missing here";
    std::string shown = "<";
    appendVisible(shown, c.text, c.charset);
    EXPECT_EQ(shown, "<" + c.shown) << c.shown;
    EXPECT_EQ(needsEscape(c.text, c.charset), c.text != c.shown) << c.shown;
    EXPECT_EQ(showsAsIs(c.text, c.charset), c.shown.find("\\0") == std::string::npos &&
                                                c.shown.find("\\1") == std::string::npos &&
                                                c.shown.find("\\2") == std::string::npos &&
                                                c.shown.find("\\3") == std::string::npos)
        << c.shown;
  }
}

TEST(VisibleTextTest, QuotesNamesOnOneLine) {
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"URLs", "'URLs'"},    {"", "''"},
      {"it's", "'it\\'s'"},  {"''", "'\\'\\''"},
      {"a\nb", "'a\\012b'"}, {"a b/\x1b]0;x\x07", "'a b/\\033]0;x\\007'"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.name, Charset::UTF8), c.quoted) << c.quoted;
}

// The decoder at each edge of its ranges: the lead bytes that begin a
// sequence of each length, and the bytes that may follow each lead.
TEST(VisibleTextTest, DecodesUtf8UpToEachEdgeOfItsRanges) {
  const struct {
    int lead;
    int length;
  } leads[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 0}, {0xC1, 0}, {0xC2, 2},
      {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},
  };
  for (const auto& c : leads) EXPECT_EQ(utf8SequenceLength(c.lead), c.length) << c.lead;
  // The bytes that may stand at `index` after `lead`: from `lowest` to
  // `highest`, and neither edge's neighbour.
  const struct {
    int lead;
    int index;
    int lowest;
    int highest;
  } ranges[] = {
      {0xC2, 1, 0x80, 0xBF}, {0xDF, 1, 0x80, 0xBF},
      {0xE0, 1, 0xA0, 0xBF},  // no overlong form
      {0xE0, 2, 0x80, 0xBF}, {0xE1, 1, 0x80, 0xBF},
      {0xED, 1, 0x80, 0x9F},  // no surrogate
      {0xED, 2, 0x80, 0xBF}, {0xEF, 1, 0x80, 0xBF},
      {0xF0, 1, 0x90, 0xBF},  // no overlong form
      {0xF0, 2, 0x80, 0xBF}, {0xF0, 3, 0x80, 0xBF},
      {0xF4, 1, 0x80, 0x8F},  // nothing above U+10FFFF
      {0xF4, 3, 0x80, 0xBF},
  };
  for (const auto& c : ranges) {
    SCOPED_TRACE(::testing::Message() << std::hex << "lead " << c.lead << " index " << c.index);
    EXPECT_FALSE(utf8Continues(c.lead, c.index, c.lowest - 1));
    EXPECT_TRUE(utf8Continues(c.lead, c.index, c.lowest));
    EXPECT_TRUE(utf8Continues(c.lead, c.index, c.highest));
    EXPECT_FALSE(utf8Continues(c.lead, c.index, c.highest + 1));
  }
  // Whole characters at the edges show as they are (U+D7FF and U+10FFFF
  // themselves are unassigned and a noncharacter, which the table shows as
  // \ooo, so their printable neighbours stand in); a byte past an edge
  // makes each byte of the sequence show as \ooo.
  const struct {
    std::string text;
    std::string shown;
  } characters[] = {
      {"\xc3\xbf", "\xc3\xbf"},                     // U+00FF
      {"\xdf\xbf", "\xdf\xbf"},                     // U+07FF
      {"\xe0\xa0\x80", "\xe0\xa0\x80"},             // U+0800
      {"\xed\x9f\xbb", "\xed\x9f\xbb"},             // U+D7FB, the last before U+D800
      {"\xee\x80\x80", "\xee\x80\x80"},             // U+E000
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},             // U+FFFD
      {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},     // U+10000
      {"\xf4\x8f\xbf\xbd", "\xf4\x8f\xbf\xbd"},     // U+10FFFD, private use
      {"\xc1\xbf", R"(\301\277)"},                  // overlong
      {"\xe0\x9f\xbf", R"(\340\237\277)"},          // overlong
      {"\xf0\x8f\xbf\xbf", R"(\360\217\277\277)"},  // overlong
      {"\xf4\x90\x80\x80", R"(\364\220\200\200)"},  // above U+10FFFF
      {"\xf5\x80\x80\x80", R"(\365\200\200\200)"},  // no such lead
      {"\xc3\xc0", R"(\303\300)"},                  // no continuation
  };
  const CtypeLocale locale(UTF8_LOCALE);
  if (!locale.loaded()) GTEST_SKIP() << "the locale " << UTF8_LOCALE << " is missing here";
  for (const auto& c : characters) {
    std::string shown;
    appendVisible(shown, c.text, Charset::UTF8);
    EXPECT_EQ(shown, c.shown) << c.shown;
  }
}

TEST(VisibleTextTest, CountsColumnsAsATerminalShowsThem) {
  const CtypeLocale locale("C.UTF-8");
  if (!locale.loaded()) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const struct {
    std::string text;
    Charset charset;
    std::size_t columns;  // of the text as it is
    std::size_t visible;  // of its visible form
  } cases[] = {
      {"", Charset::UTF8, 0, 0},
      {"abc", Charset::UTF8, 3, 3},
      {"caf\xc3\xa9", Charset::UTF8, 4, 4},
      {"caf\xc3\xa9", Charset::OTHER, 4, 4},              // read by the locale's charset
      {"\xe4\xb8\xad\xe6\x96\x87", Charset::UTF8, 4, 4},  // two wide characters
      {"a\x1b", Charset::UTF8, 2, 5},
      {"a\x9b", Charset::UTF8, 2, 5},
      {"\xc2\x9b", Charset::UTF8, 1, 8},
      {"a\\b", Charset::UTF8, 3, 4},
      {" a ", Charset::OTHER, 3, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(columnsOf(c.text, c.charset), c.columns) << c.text;
    std::string shown;
    appendVisible(shown, c.text, c.charset);
    EXPECT_EQ(columnsOf(shown, c.charset), c.visible) << c.text;
  }
}

// Rows as a terminal wraps them: a wide character that does not fit in the
// last column starts the next row.
TEST(VisibleTextTest, CountsRowsAsATerminalWraps) {
  const CtypeLocale locale("C.UTF-8");
  if (!locale.loaded()) GTEST_SKIP() << "the locale C.UTF-8 is missing here";
  const std::string wide = "\xe4\xb8\xad";  // U+4E2D, two columns
  const auto repeated = [](const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  };
  const struct {
    const char* name;
    std::string text;
    std::size_t width;
    std::size_t rows;
  } cases[] = {
      {"empty", "", 10, 1},
      {"exactly one row", "abcdefghij", 10, 1},
      {"one column more", "abcdefghijk", 10, 2},
      {"a backslash shows as two", "abcdefghi\\", 10, 2},
      {"wide, fitting", repeated(wide, 5), 10, 1},
      {"wide at the edge", "a" + repeated(wide, 5), 10, 2},
      {"wide at every edge", "a" + repeated(wide, 9) + "bb", 5, 5},  // 22 columns, 5 rows
      {"an escaped byte wraps its digits", "abcdefgh\x1b", 10, 2},
      {"zero width", "a\xcc\x81" + repeated("b", 9), 10, 1},
      {"blanks at the ends", " abcdefgh ", 10, 2},  // \040abcdefgh\040
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibleRows(c.text, Charset::UTF8, Span::WHOLE, c.width), c.rows) << c.name;
  }
  // Inside a line, as the menu prompt that follows a listing, blanks at the
  // ends show as they are.
  EXPECT_EQ(visibleRows(" abcdefgh ", Charset::UTF8, Span::PART, 10), 1u);
}

// A character shown as \ooo is one character to the keys, and never takes
// a letter with it; a mark shown as it is goes with the letter before it.
TEST(VisibleTextTest, CharactersAsTheKeysEditThem) {
  const CtypeLocale locale(UTF8_LOCALE);
  if (!locale.loaded()) GTEST_SKIP() << "the locale " << UTF8_LOCALE << " is missing here";
  const struct {
    std::string text;
    std::size_t offset;
    std::size_t start_before;
    std::size_t end_after;
  } cases[] = {
      // NOLINTBEGIN(misc-misleading-bidirectional): what is tested
      {"ab\u200b", 5, 2, 5},   // U+200B, of no columns: alone
      {"ab\u200b", 2, 1, 5},   // ... and the b alone
      {"ab\u202ec", 2, 1, 5},  // U+202E
      {"ab\u202ec", 5, 2, 6},
      {"ab\u009bc", 4, 2, 5},  // U+009B
      {"ab\x9b"
       "c",
       3, 2, 4},                 // a lone byte
      {"a\x1b\u0301", 4, 2, 4},  // a mark after an escaped ESC: alone
      {"ae\u0301x", 4, 1, 5},    // a mark shown as it is joins its letter
      {"ae\u0301x", 1, 0, 4},
      {"caf\xc3\xa9", 5, 3, 5},    // a character of two bytes
      {"\xe4\xb8\xadz", 0, 0, 3},  // a wide one
      {"", 0, 0, 0},
      // NOLINTEND(misc-misleading-bidirectional)
  };
  for (const auto& c : cases) {
    const std::string name = ::testing::PrintToString(c.text) + " at " + std::to_string(c.offset);
    EXPECT_EQ(characterStartBefore(c.text, c.offset, Charset::UTF8), c.start_before) << name;
    EXPECT_EQ(characterEndAfter(c.text, c.offset, Charset::UTF8), c.end_after) << name;
  }
  // Several at once, as a numeric argument asks, up to either end.
  const std::string text = "ab\u200bcd";  // characters at 0, 1, 2 (of 3 bytes), 5 and 6
  const struct {
    std::size_t offset;
    std::size_t count;
    std::size_t start_before;
    std::size_t end_after;
  } counted[] = {
      {7, 2, 5, 7}, {7, 3, 2, 7}, {7, 4, 1, 7}, {7, 5, 0, 7}, {7, 9, 0, 7},
      {0, 2, 0, 2}, {0, 3, 0, 5}, {0, 5, 0, 7}, {0, 9, 0, 7}, {5, 2, 1, 7},
  };
  for (const auto& c : counted) {
    const std::string name = std::to_string(c.count) + " from " + std::to_string(c.offset);
    EXPECT_EQ(characterStartBefore(text, c.offset, Charset::UTF8, c.count), c.start_before) << name;
    EXPECT_EQ(characterEndAfter(text, c.offset, Charset::UTF8, c.count), c.end_after) << name;
  }
}

// Whether the C library decodes the byte 0xE9 as U+00E9, a printable
// character, in the current locale.
bool decodesAsLatin1() {
  std::mbstate_t state{};
  wchar_t decoded = 0;
  return std::mbrtowc(&decoded, "\xe9", 1, &state) == 1 && decoded == L'\xe9' &&
         std::iswprint(static_cast<std::wint_t>(decoded)) != 0;
}

// The charset of a locale other than UTF-8 is read by the C library, a
// character at a time.
TEST(VisibleTextTest, DecodesByTheLocalesCharset) {
  testing::Latin1Locale latin1;
  const struct {
    const char* locale;
    std::string text;
    std::string shown;
  } cases[] = {
      {"C", "caf\xc3\xa9", R"(caf\303\251)"},
      {"C", "\357\273\277a", R"(\357\273\277a)"},
      {"C.UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"C.UTF-8", "\357\273\277a\302\233\377", R"(\357\273\277a\302\233\377)"},
      {testing::Latin1Locale::NAME, "caf\xe9\xff", "caf\xe9\xff"},
      {testing::Latin1Locale::NAME, "a\x85\x9b", R"(a\205\233)"},           // C1 controls
      {testing::Latin1Locale::NAME, "\240a\240b\240", "\\240a\240b\\240"},  // U+00A0 at the ends
      {testing::Latin1Locale::NAME, "a\255b", R"(a\255b)"},  // U+00AD, a format character
  };
  std::string skipped;
  for (const auto& c : cases) {
    const bool made = std::string(c.locale) != testing::Latin1Locale::NAME || latin1.made();
    if (made && std::string(c.locale) == testing::Latin1Locale::NAME)
      setenv("LOCPATH", latin1.path().c_str(), 1);
    const CtypeLocale locale(c.locale);
    unsetenv("LOCPATH");
    if (!made || !locale.loaded()) {
      skipped = std::string("the locale ") + c.locale + " is missing here";
      continue;
    }
    // A statically linked C library loads no converter for a charset but
    // its own, and decodes no byte of Latin-1: the program then shows each
    // such byte as \ooo, which is safe, but not what these rows say.
    if (std::string(c.locale) == testing::Latin1Locale::NAME && !decodesAsLatin1()) {
      skipped = "the C library here cannot decode Latin-1 (a static build?)";
      continue;
    }
    std::string shown;
    appendVisible(shown, c.text, Charset::OTHER);
    EXPECT_EQ(shown, c.shown) << c.locale << ": " << c.shown;
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

// Charsets whose C library converter holds a character back, to join it
// with a mark that may follow: each character is decoded with its state
// flushed at the text's end, and never takes the byte after it.
TEST(VisibleTextTest, DecodesCharsetsThatHoldACharacterBack) {
  const char* const TCVN = "vi_VN.TCVN5712-1";
  const char* const CP1255 = "yi_US.CP1255";
  const testing::MadeLocales locales({{"vi_VN", "TCVN5712-1"}, {"yi_US", "CP1255"}});
  const struct {
    const char* locale;
    std::string text;
    std::string shown;
  } cases[] = {
      {TCVN, "a\xa1\x7f", "a\xa1\\177"},  // U+0102 A with breve, then DEL
      {TCVN, "a\xa1\x1b[6n", "a\xa1\\033[6n"},
      {TCVN, "a\xa1", "a\xa1"},          // held back to the end
      {TCVN, "a\xa1\xa1", "a\xa1\xa1"},  // each its own
      {TCVN, "a\xa1\xb3", "a\xa1\xb3"},  // with a mark that joins it
      {TCVN, "a\\\xa1\\", "a\\\\\xa1\\\\"},
      {CP1255, "\xe0\xe1\xe2", "\xe0\xe1\xe2"},  // alef, bet, gimel
      {CP1255, "\xe2\x7f", "\xe2\\177"},
      {CP1255, "\xe2\xff", "\xe2\\377"},  // a byte that forms no character
  };
  std::string skipped;
  for (const auto& c : cases) {
    if (!locales.made(c.locale)) {
      skipped = std::string("the locale ") + c.locale + " could not be made here";
      continue;
    }
    setenv("LOCPATH", locales.path().c_str(), 1);
    const CtypeLocale locale(c.locale);
    unsetenv("LOCPATH");
    if (!locale.loaded()) {
      // As under an emulator of another processor, whose C library cannot
      // read locales that this machine's localedef made.
      skipped = std::string("the locale ") + c.locale + " was made but could not be loaded here";
      continue;
    }
    // A letter of the charset, then a plain one: a C library that cannot
    // load the charset's converter, as a static one may not, takes any
    // byte above 127 as invalid, and the program then shows it as \ooo.
    const char* const letter = c.locale == TCVN ? "\xa1"
                                                  "a"
                                                : "\xe0"
                                                  "a";
    std::mbstate_t state{};
    wchar_t character = 0;
    if (std::mbrtowc(&character, letter, 2, &state) == static_cast<std::size_t>(-1)) {
      skipped = std::string("the C library here cannot decode ") + c.locale;
      continue;
    }
    std::string shown;
    appendVisible(shown, c.text, Charset::OTHER);
    EXPECT_EQ(shown, c.shown) << c.locale << ": " << ::testing::PrintToString(c.text);
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases passed, but " << skipped;
}

// The Unicode Character Database, as Debian's unicode-data installs it.
const std::string UCD = "/usr/share/unicode/";

// The general category of every code point, "Cn" where none is listed.
std::vector<std::string> generalCategories(std::istream& data) {
  std::vector<std::string> categories(0x110000, "Cn");
  std::string line;
  std::uint32_t first = 0;
  while (std::getline(data, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    const auto code = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
    if (fields[1].find(", First>") != std::string::npos) {
      first = code;
      continue;
    }
    const std::uint32_t from = fields[1].find(", Last>") != std::string::npos ? first : code;
    for (std::uint32_t c = from; c <= code; ++c) categories[c] = fields[2];
  }
  return categories;
}

// The code points that have `property`, and the file's Unicode version.
std::vector<bool> withProperty(std::istream& data, const std::string& property,
                               std::string& version) {
  std::vector<bool> has(0x110000, false);
  std::string line;
  std::getline(data, line);  // "# DerivedCoreProperties-VERSION.txt"
  const std::size_t dash = line.find('-');
  version = dash == std::string::npos ? "" : line.substr(dash + 1, line.find(".txt") - dash - 1);
  while (std::getline(data, line)) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
    std::istringstream name(line.substr(semicolon + 1));
    std::string word;
    name >> word;
    if (word != property) continue;
    const std::size_t dots = line.find("..");
    const auto first = static_cast<std::uint32_t>(std::stoul(line, nullptr, 16));
    const auto last =
        dots < semicolon
            ? static_cast<std::uint32_t>(std::stoul(line.substr(dots + 2), nullptr, 16))
            : first;
    for (std::uint32_t c = first; c <= last; ++c) has[c] = true;
  }
  return has;
}

// The bytes of `code` in UTF-8, surrogates too.
std::string utf8Of(std::uint32_t code) {
  std::string bytes;
  const auto add = [&](std::uint32_t byte) { bytes.push_back(static_cast<char>(byte)); };
  if (code < 0x80) {
    add(code);
  } else if (code < 0x800) {
    add(0xC0 | (code >> 6));
    add(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    add(0xE0 | (code >> 12));
    add(0x80 | ((code >> 6) & 0x3F));
    add(0x80 | (code & 0x3F));
  } else {
    add(0xF0 | (code >> 18));
    add(0x80 | ((code >> 12) & 0x3F));
    add(0x80 | ((code >> 6) & 0x3F));
    add(0x80 | (code & 0x3F));
  }
  return bytes;
}

// Whether the locale prints `code` and gives it a width, as a terminal
// that asks the C library shows it.
bool localePrints(std::uint32_t code) {
  const auto wide = static_cast<wchar_t>(code);
  return code < 0x80 || (std::iswprint(static_cast<std::wint_t>(wide)) != 0 && wcwidth(wide) >= 0);
}

std::string octal(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    shown += '\\';
    shown += static_cast<char>('0' + (byte >> 6));
    shown += static_cast<char>('0' + ((byte >> 3) & 7));
    shown += static_cast<char>('0' + (byte & 7));
  }
  return shown;
}

// Whether the checks run in CI (CI=true), where what a check needs is
// installed: a check that could not run there fails rather than skip.
bool inCi() {
  const char* const ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

// Every code point from 0 to U+10FFFF, in the middle of a URL, at its
// start and at its end, against the database the table was made from and
// the locale: a character shows as it is only where both say it prints.
TEST(VisibleTextTest, EveryCodePointAsTheDatabaseSays) {
  std::ifstream data(UCD + "UnicodeData.txt");
  std::ifstream properties(UCD + "DerivedCoreProperties.txt");
  if (!data || !properties) {
    const std::string missing = "no " + UCD + "UnicodeData.txt or DerivedCoreProperties.txt here " +
                                "(apt-get install unicode-data)";
    if (inCi()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  std::string version;
  const std::vector<bool> ignorable =
      withProperty(properties, "Default_Ignorable_Code_Point", version);
  if (version != UNICODE_VERSION) {
    const std::string other = "the installed database is of Unicode " + version +
                              ", the table of " + UNICODE_VERSION +
                              ": scripts/make_unicode_table makes it anew";
    if (inCi()) FAIL() << other;
    GTEST_SKIP() << other;
  }
  const CtypeLocale locale(UTF8_LOCALE);
  if (!locale.loaded()) GTEST_SKIP() << "the locale " << UTF8_LOCALE << " is missing here";
  const std::vector<std::string> categories = generalCategories(data);
  std::size_t failures = 0;
  for (std::uint32_t code = 0; code <= 0x10FFFF && failures < 20; ++code) {
    const std::string& category = categories[code];
    const bool always = category == "Cc" || category == "Cf" || category == "Zl" ||
                        category == "Zp" || category == "Cn" || category == "Cs" ||
                        ignorable[code] || !localePrints(code);
    const bool at_ends = always || category == "Zs";
    const bool at_start = at_ends || category[0] == 'M';
    const std::string bytes = utf8Of(code);
    const std::string as_is = code == '\\' ? "\\\\" : bytes;
    const std::string shown = always ? octal(bytes) : as_is;
    const struct {
      const char* where;
      std::string text;
      std::string expected;
    } places[] = {
        {"middle", "a" + bytes + "b", "a" + shown + "b"},
        {"start", bytes + "b", (at_start ? octal(bytes) : as_is) + "b"},
        {"end", "a" + bytes, "a" + (at_ends ? octal(bytes) : as_is)},
    };
    for (const auto& place : places) {
      std::string got;
      appendVisible(got, place.text, Charset::UTF8);
      if (got != place.expected) {
        ++failures;
        ADD_FAILURE() << "U+" << std::hex << code << " (" << category << ") at the " << place.where
                      << ": " << got << " for " << place.expected;
      }
    }
  }
}

// An empty text is read nowhere: an empty URL can end a block of the
// page store, with nothing readable after it.
TEST(VisibleTextTest, NothingIsReadOfAnEmptyText) {
  const testing::GuardedPage page;
  ASSERT_TRUE(page.guarded());
  const std::string_view empty(page.end(), 0);  // NOLINT(bugprone-string-constructor): at the end
  for (const Charset charset : {Charset::UTF8, Charset::OTHER}) {
    for (const Span span : {Span::WHOLE, Span::PART}) {
      EXPECT_TRUE(showsAsIs(empty, charset, span));
      EXPECT_FALSE(needsEscape(empty, charset, span));
      std::string shown;
      appendVisible(shown, empty, charset, span);
      EXPECT_EQ(shown, "");
      EXPECT_EQ(visibleRows(empty, charset, span, 80), 1U);
    }
  }
}

}  // namespace
}  // namespace webpages
