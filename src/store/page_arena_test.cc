#include "store/page_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webpages {
namespace {

TEST(PageArenaTest, KeepsEveryRecordAcrossManyBlocks) {
  PageArena arena;
  std::vector<std::string> urls;
  std::vector<PageArena::Handle> handles;
  // Lengths from 0 to the maximum fill many blocks and end some exactly.
  for (std::uint32_t i = 0; i < 3000; ++i) {
    urls.push_back(std::string(i % (MAX_URL_LENGTH + 1), static_cast<char>('a' + i % 26)));
    handles.push_back(arena.add(urls.back(), i));
    ASSERT_NE(handles.back(), PageArena::kNoHandle);
  }
  for (std::uint32_t i = 0; i < urls.size(); ++i) {
    ASSERT_EQ(arena.url(handles[i]), urls[i]) << i;
    ASSERT_EQ(arena.slot(handles[i]), i) << i;
  }
  EXPECT_GE(arena.bytesUsed(), 3000u * (MAX_URL_LENGTH / 2));
}

TEST(PageArenaTest, SlotCanBeChangedAndBytesAreKeptExactly) {
  PageArena arena;
  const std::string bytes("\x00\xff\r\n \x1a", 6);
  const PageArena::Handle handle = arena.add(bytes, 7);
  const PageArena::Handle empty = arena.add("", 8);
  arena.setSlot(handle, 123456);
  EXPECT_EQ(arena.slot(handle), 123456u);
  EXPECT_EQ(arena.url(handle), bytes);
  EXPECT_EQ(arena.url(empty), "");
  EXPECT_EQ(arena.slot(empty), 8u);
}

}  // namespace
}  // namespace webpages
