#include "store/page_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webpages {
namespace {

TEST(PageArenaTest, KeepsEveryTextAcrossManyBlocks) {
  PageArena arena;
  std::vector<std::string> urls;
  std::vector<PageArena::Handle> handles;
  // Lengths from 0 to the maximum fill many blocks, some to the last byte:
  // those allocated one by one, and those of more than one large piece.
  for (std::uint32_t i = 0; i < 8000; ++i) {
    urls.emplace_back(i % (MAX_URL_LENGTH + 1), static_cast<char>('a' + i % 26));
    handles.push_back(arena.add(urls.back()));
    ASSERT_NE(handles.back(), PageArena::NO_HANDLE);
  }
  for (std::uint32_t i = 0; i < urls.size(); ++i) ASSERT_EQ(arena.url(handles[i]), urls[i]) << i;
  EXPECT_GE(arena.bytesUsedForTesting(), 8000u * (MAX_URL_LENGTH / 2));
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
