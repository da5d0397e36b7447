#include "store/web_page.h"

#include <gtest/gtest.h>

#include <string>

#include "store_helpers.h"

namespace webpages {
namespace {

TEST(WebPageTest, EqualityIsExactByteComparison) {
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"http://a.com/x", "http://a.com/x", true},
      {"http://a.com/x", "http://A.com/x", false},   // case matters
      {"http://a.com/x", "http://a.com/x/", false},  // one extra character
      {"http://a.com/x", "http://a.com/", false},
      {"", "", true},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},  // bytes past a NUL still count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebPage(c.a) == WebPage(c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(WebPageTest, OrdersByUnsignedBytesWithPrefixFirst) {
  const struct {
    std::string smaller, larger;
  } cases[] = {
      {"a", "b"},       {"B", "a"},  // upper case sorts before lower case
      {"abc", "abcd"},               // a prefix first
      {"", "a"},                     // the empty URL first of all
      {"z", "\x80"},                 // bytes from 0x80 up sort after ASCII
      {"\x7f", "\xff"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(WebPage(c.smaller) < WebPage(c.larger)) << c.smaller << " < " << c.larger;
    EXPECT_FALSE(WebPage(c.larger) < WebPage(c.smaller)) << c.larger << " < " << c.smaller;
  }
}

TEST(WebPageTest, PrintWritesTheUrlAndALineEnd) {
  testing::StringWriter out;
  WebPage("http://example.com/a b").print(out);
  WebPage("").print(out);
  EXPECT_EQ(out.text, "http://example.com/a b\n\n");
}

TEST(WebPageTest, UrlTextEndsAtTheFirstNul) {
  const struct {
    std::string buffer;
    std::string text;
  } cases[] = {
      {"abc", "abc"},
      {std::string("ab\0cd", 5), "ab"},
      {std::string("\0abc", 4), ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(urlText(c.buffer.data(), c.buffer.size()), c.text) << c.buffer;
  }
}

}  // namespace
}  // namespace webpages
