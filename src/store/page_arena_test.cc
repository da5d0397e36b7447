#include "store/page_arena.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace webpages {
namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

// A row of the tests below: how many bytes of texts an arena is told to
// expect before any is stored.
struct Hint {
  const char* name;
  std::size_t expected;  // bytes to expect(), none for 0
};

// An empty arena, told what `hint` says.
PageArena hintedArena(const Hint& hint) {
  PageArena arena;
  if (hint.expected != 0) arena.expect(hint.expected);
  return arena;
}

// Lengths from 0 to the maximum fill many blocks, some to the last byte:
// those allocated one by one, and those of more than one large piece, in
// each order a hint of the texts' size makes.
TEST(PageArenaTest, KeepsEveryTextAcrossManyBlocks) {
  const Hint hints[] = {
      {"no hint", 0},
      {"a quarter of a piece", MIB / 2},
      {"three quarters of a piece", 3 * MIB / 2},
      {"a piece and a quarter", 5 * MIB / 2},
      {"about what is stored", 4 * MIB},
      {"far more than is stored", 100 * MIB},
  };
  for (const Hint& hint : hints) {
    PageArena arena = hintedArena(hint);
    std::vector<std::string> urls;
    std::vector<PageArena::Handle> handles;
    for (std::uint32_t i = 0; i < 8000; ++i) {
      urls.emplace_back(i % (MAX_URL_LENGTH + 1), static_cast<char>('a' + i % 26));
      handles.push_back(arena.add(urls.back()));
      ASSERT_NE(handles.back(), PageArena::NO_HANDLE) << hint.name;
      // A hint after texts are stored lays out only the blocks to come.
      if (i == 100) arena.expect(3 * MIB);
    }
    for (std::uint32_t i = 0; i < urls.size(); ++i) {
      ASSERT_EQ(arena.url(handles[i]), urls[i]) << hint.name << ", text " << i;
    }
    EXPECT_GE(arena.bytesUsed(), 8000u * (MAX_URL_LENGTH / 2)) << hint.name;
  }
}

// Told to expect pieces' worth of texts where memory is too short for even
// one piece, the arena still stores what small blocks can hold: a short
// list fits where a large piece does not. A child process runs under a
// limit of its address space a little above what it holds.
TEST(PageArenaTest, StoresTextsInSmallBlocksWhenNoPieceCanBeHad) {
  const Hint hints[] = {
      {"no hint", 0},
      {"two pieces", 4 * MIB},
  };
  for (const Hint& hint : hints) {
    const pid_t child = fork();
    ASSERT_NE(child, -1) << hint.name;
    if (child == 0) {
      PageArena arena = hintedArena(hint);
      const std::string url(MAX_URL_LENGTH, 'u');
      rlim_t pages = 0;  // what the process maps now
      if (!(std::ifstream("/proc/self/statm") >> pages)) _exit(2);
      rlimit limit{};
      if (getrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
      limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + MIB;
      if (limit.rlim_cur > limit.rlim_max || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
      // 300 texts take five small blocks, and a piece would not fit.
      try {
        for (int i = 0; i < 300; ++i) arena.add(url);
      } catch (const std::bad_alloc&) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << hint.name;
    ASSERT_TRUE(WIFEXITED(status)) << hint.name;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << hint.name << ": 1 if memory ran out, 2 if no limit could be set";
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
