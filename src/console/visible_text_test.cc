#include "console/visible_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace webpages {
namespace {

TEST(VisibleTextTest, ShowsWhatATerminalActsOn) {
  const struct {
    std::string text;
    Charset charset;
    std::string shown;
  } cases[] = {
      {"https://a.example/", Charset::SINGLE_BYTE, "https://a.example/"},
      {"", Charset::SINGLE_BYTE, ""},
      {"a\x1b[6n", Charset::SINGLE_BYTE, "a\\033[6n"},
      {"\x1b[31mred", Charset::SINGLE_BYTE, "\\033[31mred"},  // the first byte
      {"\x01\t\n\r\x1f\x7f", Charset::SINGLE_BYTE, R"(\001\011\012\015\037\177)"},
      {"a\\b", Charset::SINGLE_BYTE, "a\\\\b"},  // a backslash, so that \033 is unambiguous
      {"\x80\x9b\x9f\xa0\xff", Charset::SINGLE_BYTE, "\\200\\233\\237\xa0\xff"},
      {"\xc2\x9b", Charset::SINGLE_BYTE, "\xc2\\233"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", Charset::UTF8, "\\302\\200\\302\\237\xc2\xa0"},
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
      {"a\342\200\256b", Charset::UTF8, R"(a\342\200\256b)"},   // U+202E
      {"a\342\200\213b", Charset::UTF8, R"(a\342\200\213b)"},   // U+200B
      {"a\342\200\250b", Charset::UTF8, R"(a\342\200\250b)"},   // U+2028
      {"\342\201\246", Charset::UTF8, R"(\342\201\246)"},       // U+2066
      {"\357\273\277a", Charset::UTF8, R"(\357\273\277a)"},     // U+FEFF
      {"\342\200\256", Charset::SINGLE_BYTE, "\342\\200\256"},  // bytes, not U+202E
      // NOLINTEND(misc-misleading-bidirectional)
      // Blanks at either end, and only there.
      {"https://a/ ", Charset::UTF8, R"(https://a/\040)"},
      {" https://a/", Charset::SINGLE_BYTE, R"(\040https://a/)"},
      {"  a b  ", Charset::SINGLE_BYTE, R"(\040 a b \040)"},
      {" ", Charset::UTF8, R"(\040)"},
  };
  for (const auto& c : cases) {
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
  // Whole characters at the edges show as they are; a byte past an edge
  // makes each byte of the sequence show as \ooo.
  const struct {
    std::string text;
    std::string shown;
  } characters[] = {
      {"\xc3\xbf", "\xc3\xbf"},                     // U+00FF
      {"\xdf\xbf", "\xdf\xbf"},                     // U+07FF
      {"\xe0\xa0\x80", "\xe0\xa0\x80"},             // U+0800
      {"\xed\x9f\xbf", "\xed\x9f\xbf"},             // U+D7FF
      {"\xee\x80\x80", "\xee\x80\x80"},             // U+E000
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},             // U+FFFD
      {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},     // U+10000
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},     // U+10FFFF
      {"\xc1\xbf", R"(\301\277)"},                  // overlong
      {"\xe0\x9f\xbf", R"(\340\237\277)"},          // overlong
      {"\xf0\x8f\xbf\xbf", R"(\360\217\277\277)"},  // overlong
      {"\xf4\x90\x80\x80", R"(\364\220\200\200)"},  // above U+10FFFF
      {"\xf5\x80\x80\x80", R"(\365\200\200\200)"},  // no such lead
      {"\xc3\xc0", R"(\303\300)"},                  // no continuation
  };
  for (const auto& c : characters) {
    std::string shown;
    appendVisible(shown, c.text, Charset::UTF8);
    EXPECT_EQ(shown, c.shown) << c.shown;
  }
}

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
      {"caf\xc3\xa9", Charset::SINGLE_BYTE, 5, 5},
      {"\xe4\xb8\xad\xe6\x96\x87", Charset::UTF8, 4, 4},  // two wide characters
      {"a\x1b", Charset::UTF8, 2, 5},
      {"a\x9b", Charset::UTF8, 2, 5},
      {"\xc2\x9b", Charset::UTF8, 1, 8},
      {"a\\b", Charset::UTF8, 3, 4},
      {" a ", Charset::SINGLE_BYTE, 3, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(columnsOf(c.text, c.charset), c.columns) << c.text;
    EXPECT_EQ(visibleColumns(c.text, c.charset), c.visible) << c.text;
    if (c.charset == Charset::UTF8) {
      std::string shown;
      appendVisible(shown, c.text, c.charset);
      EXPECT_EQ(columnsOf(shown, c.charset), c.visible) << c.text;
    }
  }
}

}  // namespace
}  // namespace webpages
