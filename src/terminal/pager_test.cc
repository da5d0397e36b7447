#include "terminal/pager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

TEST(PagerTest, FindsProgramsOnThePath) {
  EXPECT_TRUE(onPath("sh", "/nonexistent:/bin:/usr/bin"));
  EXPECT_FALSE(onPath("sh", "/nonexistent"));
  EXPECT_FALSE(onPath("no-such-program-here", "/bin:/usr/bin"));
  EXPECT_FALSE(onPath("tmp", "/"));  // a directory is no program
}

// A command of words alone, after assignments for its environment, runs
// without a shell, so that the pager is the process its supervisor waits
// for; anything a shell would read otherwise goes to the shell.
TEST(PagerTest, SimpleCommandsAreSplitIntoWords) {
  using Words = std::vector<std::string>;
  const struct {
    const char* command = nullptr;
    std::optional<Words> words;
  } cases[] = {
      {"less", Words{"less"}},
      {"  less\t-R  ", Words{"less", "-R"}},
      {"/usr/bin/less --prompt=x +G", Words{"/usr/bin/less", "--prompt=x", "+G"}},
      {"less -z5", Words{"less", "-z5"}},  // the letters and digits at the ends
      {"az AZ 09 _./,:+@%^=-", Words{"az", "AZ", "09", "_./,:+@%^=-"}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"LESS=R less", Words{"LESS=R", "less"}},  // for its environment
      {"LESS=R A_1=x less -S", Words{"LESS=R", "A_1=x", "less", "-S"}},
      {"LESS=R", std::nullopt},     // assignments alone
      {"1A=R less", std::nullopt},  // no name: the shell runs it as a command
      {"less LESS=R", Words{"less", "LESS=R"}},
      {"less; true", std::nullopt},
      {"less | cat", std::nullopt},
      {"less > out", std::nullopt},
      {"less 'a b'", std::nullopt},
      {"less $HOME", std::nullopt},
      {"less ~/x", std::nullopt},
      {"less *", std::nullopt},
      {"(less)", std::nullopt},
      {"less &", std::nullopt},
      {"less\nmore", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(simpleCommandWords(c.command), c.words) << ::testing::PrintToString(c.command);
  }
}

}  // namespace
}  // namespace webpages
