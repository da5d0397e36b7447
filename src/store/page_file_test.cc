#include "store/page_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "store_helpers.h"

namespace webpages {
namespace {

using testing::urlsOf;

// Reads `text` with `wanted` pages wanted, fed in blocks of `block_size`.
std::vector<std::string> readPages(const std::string& text, std::int32_t wanted,
                                   std::size_t block_size) {
  WebPageList list;
  PageFileReader reader(wanted);
  for (std::size_t at = 0; at < text.size() && reader.wantsMore(); at += block_size) {
    reader.feed(std::string_view(text).substr(at, block_size), list);
  }
  if (reader.wantsMore()) reader.finish(list);
  return urlsOf(list);
}

const std::string LONGEST_URL(999, 'x');

TEST(PageFileReaderTest, SplitsTextIntoPages) {
  const struct {
    const char* name;
    std::string text;
    std::int32_t wanted;
    std::vector<std::string> pages;
  } cases[] = {
      {"first n lines", "a\nb\nc\n", 2, {"a", "b"}},
      {"fewer lines than wanted", "a\nb\nc\n", 10, {"a", "b", "c"}},
      {"no line end at the end", "a\nb\nc", 10, {"a", "b", "c"}},
      {"empty line", "a\n\nb\n", 10, {"a", "", "b"}},
      {"CR LF line ends", "a\r\nb\r\n\r\nc", 10, {"a", "b", "", "c"}},
      {"CR elsewhere stays", "a\rb\n\rc\r\r\nd\r", 10, {"a\rb", "\rc\r", "d\r"}},
      {"blanks and tabs stay", " a\t\n\tb \n", 10, {" a\t", "\tb "}},
      {"empty file", "", 10, {}},
      {"only a line end", "\n", 10, {""}},
      {"0x1A ends the file",
       "a\nb\x1A"
       "c\nd\n",
       10,
       {"a", "b"}},
      {"0x1A at a line start",
       "a\n\x1A"
       "b\n",
       10,
       {"a"}},
      {"CR before 0x1A stays", "a\r\x1A", 10, {"a\r"}},
      {"NUL ends a page's text", std::string("ab\0cd\nef\n", 9), 10, {"ab", "ef"}},
      {"NUL first", std::string("\0x\ny", 4), 10, {"", "y"}},
      {"999 characters and a line end", LONGEST_URL + "\nz\n", 10, {LONGEST_URL, "", "z"}},
      {"999 characters and CR LF", LONGEST_URL + "\r\nz", 10, {LONGEST_URL, "", "z"}},
      {"999 characters at the end", LONGEST_URL, 10, {LONGEST_URL}},
      {"998 characters and CR LF", std::string(998, 'y') + "\r\n", 10, {std::string(998, 'y')}},
      {"a CR fills a piece",
       std::string(998, 'y') + "\rx\n",
       10,
       {std::string(998, 'y') + '\r', "x"}},
      {"a CR after a full piece", LONGEST_URL + "\rx\r\r", 10, {LONGEST_URL, "\rx\r\r"}},
      {"1000 characters", LONGEST_URL + "k\n", 10, {LONGEST_URL, "k"}},
      {"1998 characters",
       LONGEST_URL + std::string(999, 'k') + "\n",
       10,
       {LONGEST_URL, std::string(999, 'k'), ""}},
      {"pieces count toward n", LONGEST_URL + "k\nnext\n", 1, {LONGEST_URL}},
      {"the n-th piece may be a line end", LONGEST_URL + "\nnext\n", 2, {LONGEST_URL, ""}},
      {"NUL inside a long line",
       std::string(500, 'n') + '\0' + std::string(600, 'm'),
       10,
       {std::string(500, 'n'), std::string(102, 'm')}},
  };
  for (const auto& c : cases) {
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.text.size() + 1}) {
      EXPECT_EQ(readPages(c.text, c.wanted, block), c.pages) << c.name << ", blocks of " << block;
    }
  }
}

// A line of 999 + k characters gives pages of 999 and of k characters; at
// k = 999 the second piece is full too, so its line end is a third, empty
// page, as after any line of exactly 999 characters.
TEST(PageFileReaderTest, LongLineGivesAPageForEachPiece) {
  for (std::size_t k = 1; k <= 999; ++k) {
    const std::string rest(k, 'r');
    std::vector<std::string> expected = {LONGEST_URL, rest};
    if (k == 999) expected.emplace_back();
    ASSERT_EQ(readPages(LONGEST_URL + rest + "\n", 10, 4096), expected) << "k = " << k;
    ASSERT_EQ(readPages(LONGEST_URL + rest, 10, 4096),
              (std::vector<std::string>{LONGEST_URL, rest}))
        << "k = " << k << ", no line end";
  }
}

// Lines of every length up to 150 bytes, so that their line ends fall at
// every place of the 64-byte stretches the reader may scan at once, and run
// over a stretch's end, or over several. Some hold a CR or a NUL, some end
// in CR LF, and a 0x1A ends the file in its last line.
TEST(PageFileReaderTest, FindsEveryLineEndWhereverItFalls) {
  std::string text;
  std::vector<std::string> pages;
  for (std::size_t length = 0; length <= 150; ++length) {
    std::string line(length, static_cast<char>('a' + length % 26));
    std::string page = line;
    if (length % 7 == 3) line[length / 2] = page[length / 2] = '\r';
    if (length % 11 == 5) {
      line[length / 3] = '\0';
      page.resize(length / 3);
    }
    text += line + (length % 5 == 2 ? "\r\n" : "\n");
    pages.push_back(page);
  }
  // The 0x1A ends the file inside its last line, with no line feed in the
  // 64 bytes after it.
  text += "last\x1A" + std::string(100, 'z') + "\n";
  pages.emplace_back("last");
  for (const std::size_t block :
       {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{1000}, text.size()}) {
    EXPECT_EQ(readPages(text, 1000, block), pages) << "blocks of " << block;
  }
}

// A huge file costs only the blocks that hold the pages wanted.
TEST(PageFileReaderTest, StopsTakingBytesOnceThePagesWantedAreIn) {
  const std::string block(std::size_t{64} * 1024, '\n');
  WebPageList list;
  PageFileReader reader(10);
  std::size_t blocks = 0;
  while (reader.wantsMore() && blocks < std::size_t{16} * 1024) {  // 16 Ki blocks make 1 GiB
    reader.feed(block, list);
    ++blocks;
  }
  EXPECT_EQ(blocks, 1u);
  EXPECT_EQ(list.count(), 10);
}

// load() works on the file in the working directory; each test gets a fresh
// directory to work in.
class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_directory_); }

  // Loads `wanted` pages and returns what failed, as "create: " or
  // "read: " and the errno text, or "" when nothing did.
  std::string loadPages(std::int32_t wanted) {
    const std::optional<LoadFailure> failure = load(list_, wanted, PAGE_FILE_NAME);
    if (!failure) return "";
    const char* step = failure->step == LoadFailure::Step::CREATE ? "create: " : "read: ";
    if (failure->step == LoadFailure::Step::OUT_OF_MEMORY) step = "memory: ";
    return step + std::string(std::strerror(failure->error));
  }

  testing::TempDir dir_;
  WebPageList list_;
  std::filesystem::path old_directory_;
};

TEST_F(LoadTest, ReadsTheFirstPagesOfTheFile) {
  dir_.write("URLs", "a\r\nb\nc\n");
  EXPECT_EQ(loadPages(2), "");
  EXPECT_EQ(urlsOf(list_), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dir_.read("URLs"), "a\r\nb\nc\n");
}

TEST_F(LoadTest, MissingFileIsCreatedEmpty) {
  const mode_t old_mask = umask(022);
  EXPECT_EQ(loadPages(5), "");
  umask(old_mask);
  EXPECT_EQ(list_.count(), 0);
  EXPECT_EQ(dir_.read("URLs"), "");
  struct stat info {};
  ASSERT_EQ(lstat("URLs", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // 0666 less the umask
  // Only the load that made it says so.
  for (const bool made : {true, false}) {
    if (made) {
      ASSERT_EQ(unlink("URLs"), 0);
    }
    bool created = !made;
    EXPECT_EQ(load(list_, 5, PAGE_FILE_NAME, &created), std::nullopt);
    EXPECT_EQ(created, made);
  }
}

TEST_F(LoadTest, DanglingSymbolicLinkIsNeverFollowedToCreateAFile) {
  ASSERT_EQ(symlink("elsewhere", "URLs"), 0);
  EXPECT_EQ(loadPages(5), "read: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists("elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink("URLs"));
  EXPECT_EQ(list_.count(), 0);
}

TEST_F(LoadTest, SymbolicLinkToAFileIsReadButNotChanged) {
  dir_.write("target", "x\ny\n");
  ASSERT_EQ(symlink("target", "URLs"), 0);
  EXPECT_EQ(loadPages(5), "");
  EXPECT_EQ(urlsOf(list_), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(dir_.read("target"), "x\ny\n");
}

TEST_F(LoadTest, DirectoryNamedLikeTheFileIsReported) {
  std::filesystem::create_directory("URLs");
  EXPECT_EQ(loadPages(5), "read: Is a directory");
  EXPECT_EQ(list_.count(), 0);
}

// Permissions bind only an unprivileged user, so these load as one, in a
// child process: what failed, and the pages loaded.
TEST_F(LoadTest, UnreadableFileIsReported) {
  std::string reason;
  if (!testing::unprivilegedUser(reason)) GTEST_SKIP() << reason;
  ASSERT_EQ(chmod(".", 0777), 0);
  dir_.write("URLs", "a\n");
  ASSERT_EQ(chmod("URLs", 0), 0);
  EXPECT_EQ(
      testing::runUnprivileged([&] { return loadPages(5) + ", " + std::to_string(list_.count()); }),
      "read: Permission denied, 0");
}

TEST_F(LoadTest, FileThatCannotBeCreatedIsReported) {
  std::string reason;
  if (!testing::unprivilegedUser(reason)) GTEST_SKIP() << reason;
  ASSERT_EQ(chmod(".", 0555), 0);
  EXPECT_EQ(
      testing::runUnprivileged([&] { return loadPages(5) + ", " + std::to_string(list_.count()); }),
      "create: Permission denied, 0");
  chmod(".", 0755);
  EXPECT_EQ(dir_.read("URLs"), "<missing>");
}

}  // namespace
}  // namespace webpages
