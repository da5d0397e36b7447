#include "console/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "string_console.h"

namespace webpages {
namespace {

using namespace testing;  // the program's texts and helpers

const std::string kUrl = pass(true);            // a pass of i, d, m or w
const std::string kPlain = pass(false);         // a pass of any other command
const std::string kAtEnd = kMenuPrompt + "\n";  // the input ended at the command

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
      {"quit", "q", kPlain},
      {"quit ends the menu", "q p", kPlain},
      {"blank lines do nothing", "\n\n \t\nq", kPlain},
      {"unknown commands", "x I Q q",
       kPlain + kUnknownCommand + kPlain + kUnknownCommand + kPlain + kUnknownCommand + kPlain},
      {"odd bytes are commands", std::string("\0\x80\xff q", 5),
       kPlain + kUnknownCommand + kPlain + kUnknownCommand + kPlain + kUnknownCommand + kPlain},
      {"member", "i a m a m b q", kUrl + kUrl + kSeen + kUrl + kNotSeen + kPlain},
      {"URL on the command's line", "iabc\nmabc\nq", kUrl + kUrl + kSeen + kPlain},
      {"a word is read letter by letter", "mix q", kUrl + kNotSeen + kPlain},
      {"where, last copy", "i a i b i c i a w a w b w z q",
       kUrl + kUrl + kUrl + kUrl + kUrl + positionAnswer(3) + kUrl + positionAnswer(1) + kUrl +
           kNotInList + kPlain},
      {"case matters", "i http://A.com/X m http://a.com/X w http://a.com/x q",
       kUrl + kUrl + kNotSeen + kUrl + kNotInList + kPlain},
      {"print", "i a i b i a p q", kUrl + kUrl + kUrl + kPlain + listing({"a", "b", "a"}) + kPlain},
      {"print empty", "p q", kPlain + listing({}) + kPlain},
      {"delete and sort write nothing", "i b i a d b s p q",
       kUrl + kUrl + kUrl + kPlain + kPlain + listing({"a"}) + kPlain},
      {"insert then delete leaves the list as it was", "i a i x d x p q",
       kUrl + kUrl + kUrl + kPlain + listing({"a"}) + kPlain},
      {"delete takes the copy stored last", "i a i b i a d a w a p q",
       kUrl + kUrl + kUrl + kUrl + kUrl + positionAnswer(0) + kPlain + listing({"a", "b"}) +
           kPlain},
      {"sort orders by bytes", "i b i B i \x80 i a i ab s p q",
       kUrl + kUrl + kUrl + kUrl + kUrl + kPlain + kPlain + listing({"B", "a", "ab", "b", "\x80"}) +
           kPlain},
      {"999 characters fit", "i" + k999 + " w" + k999 + " q",
       kUrl + kUrl + positionAnswer(0) + kPlain},
      {"1000 characters do not", "i" + k999 + "v p q",
       kUrl + kUrlTooLong + kPlain + listing({}) + kPlain},
      {"a long word is never read as commands", "m" + k999 + "qqq p q",
       kUrl + kUrlTooLong + kPlain + listing({}) + kPlain},
      {"a too long URL among queries", "i a m a w a m " + k999 + "v w a m b q",
       kUrl + kUrl + kSeen + kUrl + positionAnswer(0) + kUrl + kUrlTooLong + kUrl +
           positionAnswer(0) + kUrl + kNotSeen + kPlain},
      {"queries ended by the end of input", "i a m a w a",
       kUrl + kUrl + kSeen + kUrl + positionAnswer(0) + kAtEnd},
      {"too long at the end of input", "i" + k999 + "vv", kUrl + kUrlTooLong + kAtEnd},
      {"NUL ends a URL's text", std::string("ia\0b m a q", 10), kUrl + kUrl + kSeen + kPlain},
      {"NUL counts toward the length", "i" + std::string("a\0", 2) + std::string(998, 'b') + " p q",
       kUrl + kUrlTooLong + kPlain + listing({}) + kPlain},
      {"end at the command", "", kAtEnd},
      {"end after blanks", " \n\t", kAtEnd},
      {"end before the URL", "i", kMenuPrompt + kUrlPrompt + "\n"},
      {"end in blanks before the URL", "p m \n ",
       kPlain + listing({}) + kMenuPrompt + kUrlPrompt + "\n"},
      {"a URL ended by the end of input counts", "i a m a", kUrl + kUrl + kSeen + kAtEnd},
      {"commands with no blank between them", std::string(300, '\0') + "xq",
       repeated(kPlain + kUnknownCommand, 301) + kPlain},
      {"a query whose word is the rest of a long run", std::string(5000, 'm') + " m m q",
       kUrl + kUrlTooLong + kUrl + kNotSeen + kPlain},
  };
  for (const auto& c : cases) {
    // Given whole, runs of queries are answered together; a byte at a time,
    // one by one.
    for (const std::size_t chunk : {ChunkedStringBuf::kWhole, std::size_t{1}}) {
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
  for (int i = 0; i < 12; ++i) expected += kUrl;
  // 150 queries, more than one run holds, over stored, deleted and absent
  // URLs, with other commands between some of them.
  std::string queries;
  for (int i = 0; i < 150; ++i) {
    const int page = i % 12;  // 10 and 11 are absent
    const std::string url = "u" + std::to_string(page);
    const bool stored = page < 10 && page != 3;
    if (i % 2 == 0) {
      queries += "m " + url + "\n";
      expected += kUrl + (stored ? kSeen : kNotSeen);
    } else {
      queries += "w\t" + url + "\r\n";
      // u0's last copy is at 9 once u3 has gone; pages after u3 moved up.
      const std::int32_t position = page == 0 ? 9 : page < 3 ? page : page - 1;
      expected += kUrl + (stored ? positionAnswer(position) : kNotInList);
    }
    if (i % 37 == 36) {
      queries += "x\n";
      expected += kPlain + kUnknownCommand;
    }
  }
  queries += "q\n";
  expected += kPlain;
  for (const std::size_t chunk :
       {ChunkedStringBuf::kWhole, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    WebPageList list;
    EXPECT_EQ(runMenuOn(setup + queries, list, chunk), expected) << "chunk " << chunk;
  }
}

TEST(MenuTest, UrlEndedByTheEndOfInputIsStored) {
  WebPageList list;
  EXPECT_EQ(runMenuOn("i abc", list), kUrl + kAtEnd);
  EXPECT_EQ(urlsOf(list), std::vector<std::string>{"abc"});
}

TEST(MenuTest, CommandWhoseUrlNeverCameIsNotCarriedOut) {
  WebPageList list;
  list.insert("a");
  EXPECT_EQ(runMenuOn("d  ", list), kMenuPrompt + kUrlPrompt + "\n");
  EXPECT_EQ(urlsOf(list), std::vector<std::string>{"a"});
}

TEST(MenuTest, FullListRefusesInserts) {
  auto list = std::make_unique<WebPageList>();
  for (std::int32_t i = 0; i < MAX_PAGES; ++i) list->insert(std::to_string(i));
  EXPECT_EQ(runMenuOn("i x m x d 7 i x w x q", *list), kUrl + kListFull + kUrl + kNotSeen + kUrl +
                                                           kUrl + kUrl +
                                                           positionAnswer(MAX_PAGES - 1) + kPlain);
}

}  // namespace
}  // namespace webpages
