#include "terminal/pager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace webpages {
namespace {

TEST(PagerTest, ChoosesThePagerFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> environment;
    bool have_less;
    std::optional<std::string> command;
  } cases[] = {
      {{}, true, "less"},
      {{}, false, "more"},
      {{{"PAGER", "most -s"}}, true, "most -s"},
      {{{"PAGER", "most"}, {"WEBPAGES_PAGER", "pg"}}, true, "pg"},
      {{{"WEBPAGES_PAGER", ""}, {"PAGER", "most"}}, true, std::nullopt},  // empty: no pager
      {{{"PAGER", ""}}, true, std::nullopt},
      {{{"PAGER", "cat"}}, true, std::nullopt},
      {{{"WEBPAGES_PAGER", "cat"}}, true, std::nullopt},
      {{{"PAGER", "cat -v"}}, true, "cat -v"},  // a command, not plain cat
  };
  for (const auto& c : cases) {
    const auto variable = [&c](const char* name) {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    std::string name;
    for (const auto& [key, value] : c.environment) name.append(key).append("=").append(value + " ");
    EXPECT_EQ(pagerCommand(variable, c.have_less), c.command) << name << c.have_less;
  }
}

TEST(PagerTest, CountsTheRowsOfWrappedLines) {
  const struct {
    std::string text;
    std::size_t columns;
    Charset charset;
    std::size_t rows;
  } cases[] = {
      {"", 80, Charset::SINGLE_BYTE, 0},
      {"\n", 80, Charset::SINGLE_BYTE, 1},
      {"\n\nabc\n", 80, Charset::SINGLE_BYTE, 3},
      {std::string(80, 'x') + "\n", 80, Charset::SINGLE_BYTE, 1},  // fills the row exactly
      {std::string(81, 'x') + "\n", 80, Charset::SINGLE_BYTE, 2},
      {std::string(160, 'x') + "\n" + std::string(161, 'y') + "\n", 80, Charset::SINGLE_BYTE, 5},
      {"abc", 2, Charset::SINGLE_BYTE, 2},     // no line end after the last line
      {"caf\xc3\xa9\n", 4, Charset::UTF8, 1},  // é takes one column
      {"caf\xc3\xa9\n", 4, Charset::SINGLE_BYTE, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrappedRows(c.text, c.columns, c.charset), c.rows) << c.text << " " << c.columns;
  }
}

TEST(PagerTest, FindsProgramsOnThePath) {
  EXPECT_TRUE(onPath("sh", "/nonexistent:/bin:/usr/bin"));
  EXPECT_FALSE(onPath("sh", "/nonexistent"));
  EXPECT_FALSE(onPath("no-such-program-here", "/bin:/usr/bin"));
  EXPECT_FALSE(onPath("tmp", "/"));  // a directory is no program
}

}  // namespace
}  // namespace webpages
