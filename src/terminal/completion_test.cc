#include "terminal/completion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace webpages {
namespace {

TEST(CompletionTest, FindsTheUrlWordAtTheEndOfTheLine) {
  const struct {
    std::string line;
    bool url_awaited;
    std::optional<std::size_t> start;
  } cases[] = {
      {"i ", false, 2},
      {"i http://a", false, 2},
      {"ihttp://a", false, 1},  // the URL follows its command directly
      {"m a w b", false, 6},    // several commands on one line
      {"m a w", false, 5},      // right after the command
      {"m a", false, 2},
      {"m a ", false, std::nullopt},  // a command comes next
      {"p", false, std::nullopt},
      {"mix", false, 1},  // letter by letter: m takes "ix"
      {"px i", false, 4},
      {"", false, std::nullopt},
      {"5 i ht", false, 4},   // after the count
      {"http://a", true, 0},  // at the URL prompt
      {"", true, 0},
      {"http://a m", true, 10},
      {"http://a:8/?q=1&r=2", true, 0},  // punctuation does not split a URL
  };
  for (const auto& c : cases) {
    const Awaiting awaiting = c.url_awaited ? Awaiting::URL : Awaiting::COMMAND;
    EXPECT_EQ(urlWordStart(awaiting, c.line), c.start) << '"' << c.line << '"';
    if (!c.url_awaited) {
      EXPECT_EQ(urlWordStart(Awaiting::COUNT, c.line), c.start) << '"' << c.line << '"';
    }
  }
}

// The matches, after the text they share when there are several.
std::vector<std::string> matchesOf(const WebPageList& list, const std::string& lead,
                                   const std::string& prefix, Charset charset = Charset::OTHER) {
  const Completions completions = completionsOf(list, lead, prefix, charset);
  std::vector<std::string> texts = completions.matches;
  if (texts.size() > 1) {
    texts.insert(texts.begin(), completions.common);
  } else {
    EXPECT_EQ(completions.common, texts.empty() ? "" : texts.front()) << lead << prefix;
  }
  return texts;
}

TEST(CompletionTest, CompletesStoredUrlsByPrefix) {
  auto list = std::make_unique<WebPageList>();
  for (const char* url : {"http://b.org/", "http://a.org/x", "http://a.org/y", "http://a.org/x",
                          "ftp://c", "HTTP://A.ORG/"}) {
    list->insert(url);
  }
  list->insert("http://gone.org/");
  list->remove("http://gone.org/");
  const struct {
    std::string lead;
    std::string prefix;
    std::vector<std::string> matches;  // the common text first when several
  } cases[] = {
      {"", "http://a", {"http://a.org/", "http://a.org/x", "http://a.org/y"}},
      {"", "http://a.org/y", {"http://a.org/y"}},
      {"", "http://b", {"http://b.org/"}},
      {"", "http", {"http://", "http://a.org/x", "http://a.org/y", "http://b.org/"}},
      {"", "http://g", {}},  // deleted
      {"", "x", {}},
      {"", "HTTP", {"HTTP://A.ORG/"}},  // bytes, case and all
      {"i", "ftp", {"iftp://c"}},
      {"",
       "",
       {"", "HTTP://A.ORG/", "ftp://c", "http://a.org/x", "http://a.org/y", "http://b.org/"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesOf(*list, c.lead, c.prefix), c.matches) << c.lead << c.prefix;
  }
}

TEST(CompletionTest, OffersNoUrlThatACommandCannotTake) {
  auto list = std::make_unique<WebPageList>();
  for (const char* url : {"https://sp.example/a b", "https://sp.example/ab", "", "x\ty", "x\vz",
                          "https://sp.example/a\r"}) {
    list->insert(url);
  }
  EXPECT_EQ(matchesOf(*list, "", "https://sp"), std::vector<std::string>{"https://sp.example/ab"});
  EXPECT_EQ(matchesOf(*list, "", "x"), std::vector<std::string>{});
  EXPECT_EQ(matchesOf(*list, "", ""), std::vector<std::string>{"https://sp.example/ab"});
}

// The line editor draws matches as they are, so a URL that the visible
// form would change is never offered.
TEST(CompletionTest, OffersOnlyUrlsThatShowAsTheyAre) {
  auto list = std::make_unique<WebPageList>();
  // NOLINTBEGIN(misc-misleading-bidirectional): U+202E is one of the cases
  for (const char* url :
       {"a\033[6n", "a\2336n", "a\302\2336n", "a\342\200\256", "a\377", "a\\b", "a\303\251"}) {
    list->insert(url);
  }
  // NOLINTEND(misc-misleading-bidirectional)
  const struct {
    Charset charset;
    std::vector<std::string> matches;
  } cases[] = {
      // In the C locale, where the tests run, no byte from 0x80 up forms a
      // character.
      {Charset::OTHER, {"a\\b"}},
      {Charset::UTF8, {"a", "a\\b", "a\xc3\xa9"}},
  };
  const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  for (const auto& c : cases) {
    // UTF-8 shows as it is only what the locale prints too.
    if (std::setlocale(LC_CTYPE, c.charset == Charset::UTF8 ? "C.UTF-8" : "C") == nullptr) {
      continue;
    }
    EXPECT_EQ(matchesOf(*list, "", "a", c.charset), c.matches)
        << (c.charset == Charset::UTF8 ? "UTF-8" : "C locale");
  }
  static_cast<void>(std::setlocale(LC_CTYPE, old_locale.c_str()));
}

}  // namespace
}  // namespace webpages
