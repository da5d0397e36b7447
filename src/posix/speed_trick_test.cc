#include "posix/speed_trick.h"

#include <gtest/gtest.h>

namespace webpages {
namespace {

constexpr unsigned bit(Trick trick) { return 1U << static_cast<unsigned>(trick); }

// WEBPAGES_TRICKS_OFF names tricks whole: no number, prefix or stray
// blank turns one off.
TEST(SpeedTrickTest, TricksOffByName) {
  const struct {
    const char* list;
    unsigned off;
  } cases[] = {
      {"", 0},
      {"command-runs", bit(Trick::COMMAND_RUNS)},
      {"line-feed-masks,common-prefix", bit(Trick::LINE_FEED_MASKS) | bit(Trick::COMMON_PREFIX)},
      {",wide-hash,,", bit(Trick::WIDE_HASH)},
      {"all", (1U << std::size(TRICK_NAMES)) - 1},
      {"0,3", 0},
      {"10", 0},
      {"command", 0},
      {"command-runs-x", 0},
      {" command-runs", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tricksOff(c.list), c.off) << '"' << c.list << '"';
  }
}

}  // namespace
}  // namespace webpages
