#include "console/visible_text.h"

#include <gtest/gtest.h>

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
      {"\x01\t\n\r\x1f\x7f", Charset::SINGLE_BYTE, R"(\001\011\012\015\037\177)"},
      {"a\\b", Charset::SINGLE_BYTE, "a\\\\b"},  // a backslash, so that \033 is unambiguous
      {"\x80\x9b\x9f\xa0\xff", Charset::SINGLE_BYTE, "\\200\\233\\237\xa0\xff"},
      {"\xc2\x9b", Charset::SINGLE_BYTE, "\xc2\\233"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", Charset::UTF8, "\\302\\200\\302\\237\xc2\xa0"},
      {"\x9b\xc2", Charset::UTF8, "\x9b\xc2"},  // not UTF-8, and no control either
      {"caf\xc3\xa9\x1b", Charset::UTF8, "caf\xc3\xa9\\033"},
  };
  for (const auto& c : cases) {
    std::string shown = "<";
    appendVisible(shown, c.text, c.charset);
    EXPECT_EQ(shown, "<" + c.shown) << c.shown;
    EXPECT_EQ(needsEscape(c.text, c.charset), c.text != c.shown) << c.shown;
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

}  // namespace
}  // namespace webpages
