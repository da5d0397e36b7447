#include "store/page_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webpages {
namespace {

// Lengths from 0 to the maximum fill many blocks, some to the last byte:
// those allocated one by one, and those of more than one large piece, in
// each order a hint of the texts' size makes.
TEST(PageArenaTest, KeepsEveryTextAcrossManyBlocks) {
  constexpr std::size_t MIB = std::size_t{1} << 20;
  const struct {
    const char* name;
    std::size_t expected;  // bytes to expect(), none for 0
  } hints[] = {
      {"no hint", 0},
      {"a quarter of a piece", MIB / 2},
      {"three quarters of a piece", 3 * MIB / 2},
      {"a piece and a quarter", 5 * MIB / 2},
      {"about what is stored", 4 * MIB},
      {"far more than is stored", 100 * MIB},
  };
  for (const auto& hint : hints) {
    PageArena arena;
    if (hint.expected != 0) arena.expect(hint.expected);
    std::vector<std::string> urls;
    std::vector<PageArena::Handle> handles;
    for (std::uint32_t i = 0; i < 8000; ++i) {
      urls.emplace_back(i % (MAX_URL_LENGTH + 1), static_cast<char>('a' + i % 26));
      handles.push_back(arena.add(urls.back()));
      ASSERT_NE(handles.back(), PageArena::NO_HANDLE) << hint.name;
      // A hint once texts are stored changes nothing.
      if (i == 100) arena.expect(3 * MIB);
    }
    for (std::uint32_t i = 0; i < urls.size(); ++i) {
      ASSERT_EQ(arena.url(handles[i]), urls[i]) << hint.name << ", text " << i;
    }
    EXPECT_GE(arena.bytesUsedForTesting(), 8000u * (MAX_URL_LENGTH / 2)) << hint.name;
  }
}

TEST(PageArenaTest, KeepsBytesExactly) {
  PageArena arena;
  const std::string bytes("\x00\xff\r\n \x1a", 6);
  const PageArena::Handle handle = arena.add(bytes);
  const PageArena::Handle empty = arena.add("");
  EXPECT_EQ(arena.url(handle), bytes);
  EXPECT_EQ(arena.url(empty), "");
}

}  // namespace
}  // namespace webpages
