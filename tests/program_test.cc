// End-to-end tests: the built program, run in a fresh directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "program_runner.h"
#include "string_console.h"

namespace webpages {
namespace {

using namespace testing;

const std::string kPlain = pass(false);

ProgramResult run(const TempDir& dir, const std::string& input) {
  return runProgram(WEBPAGES_BINARY, dir.path(), input);
}

TEST(ProgramTest, SeedsFromThePageFileAndQuits) {
  TempDir dir;
  dir.write("URLs", "a\nb\nc\n");
  const ProgramResult result = run(dir, "2 p q\n");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({"a", "b"}) + kPlain);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "a\nb\nc\n");
}

TEST(ProgramTest, MissingPageFileIsLeftBehindEmpty) {
  TempDir dir;
  const ProgramResult result = run(dir, "10\np\nq\n");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({}) + kPlain);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "");
}

TEST(ProgramTest, EndOfInputEndsCleanly) {
  const struct {
    std::string input;
    std::string output;
    bool file_opened;
  } cases[] = {
      {"", kCountPrompt + "\n", false},
      {"0\n", kCountPrompt + kCountPrompt + "\n", false},
      {"junk", kCountPrompt + kCountPrompt + "\n", false},
      {"3", kCountPrompt + kMenuPrompt + "\n", true},
      {"3 i", kCountPrompt + kMenuPrompt + kUrlPrompt + "\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ProgramResult result = run(dir, c.input);
    EXPECT_EQ(result.out, c.output) << c.input;
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(dir.read("URLs") != "<missing>", c.file_opened) << c.input;
  }
}

TEST(ProgramTest, UnreadablePageFileIsReportedOnStandardError) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/URLs");
  const ProgramResult result = run(dir, "5 p q");
  EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({}) + kPlain);
  EXPECT_EQ(result.err, "webpages: cannot read URLs: Is a directory\n");
  EXPECT_EQ(result.status, 0);
}

TEST(ProgramTest, PageFileProblemsAreReportedOnStandardError) {
  const struct {
    const char* name;
    void (*prepare)(const TempDir& dir);
    std::string err;
  } cases[] = {
      {"unreadable file",
       [](const TempDir& dir) {
         dir.write("URLs", "a\n");
         chmod((dir.path() + "/URLs").c_str(), 0);
       },
       "webpages: cannot read URLs: Permission denied\n"},
      {"directory that takes no new file",
       [](const TempDir& dir) { chmod(dir.path().c_str(), 0555); },
       "webpages: cannot create URLs: Permission denied\n"},
      {"dangling symbolic link",
       [](const TempDir& dir) { symlink("nowhere", (dir.path() + "/URLs").c_str()); },
       "webpages: cannot read URLs: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    chmod(dir.path().c_str(), 0777);  // the unprivileged program must reach it
    c.prepare(dir);
    ProgramOptions options;
    options.unprivileged = true;
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "5 p q", options);
    EXPECT_EQ(result.out, kCountPrompt + kPlain + listing({}) + kPlain) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/nowhere")) << c.name;
  }
}

// The page file here is a pipe that never ends; counting what the program
// took from it shows that only the pages wanted are read.
TEST(ProgramTest, ReadsNoMoreOfAnEndlessPageFileThanItNeeds) {
  signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  const std::string fifo = dir.path() + "/URLs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::size_t written = 0;
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string lines = [] {
      std::string text;
      for (int i = 0; i < 1000; ++i) text += "http://example.com/page/" + std::to_string(i) + "\n";
      return text;
    }();
    // Without a reader left, the write fails (SIGPIPE is ignored here).
    for (ssize_t put;
         written < (std::size_t{1} << 30) && (put = write(fd, lines.data(), lines.size())) > 0;) {
      written += static_cast<std::size_t>(put);
    }
    close(fd);
  });
  const ProgramResult result = run(dir, "3 p q");
  writer.join();
  EXPECT_EQ(result.out, kCountPrompt + kPlain +
                            listing({"http://example.com/page/0", "http://example.com/page/1",
                                     "http://example.com/page/2"}) +
                            kPlain);
  EXPECT_EQ(result.status, 0);
  EXPECT_LT(written, std::size_t{1} << 20);
}

// A program whose output cannot be written stops at once and says so,
// rather than reading on or reporting success.
TEST(ProgramTest, OutputErrorsStopTheProgram) {
  std::string input = "5";
  for (int i = 0; i < 20000; ++i) input += " p";
  const struct {
    const char* name;
    std::string stdout_path;
    bool close_stdout;
    bool ignore_sigpipe;
    int status;
    std::string err;
  } cases[] = {
      {"full disk", "/dev/full", false, false, 1,
       "webpages: write error: No space left on device\n"},
      {"closed pipe, SIGPIPE ignored", "", true, true, 1, "webpages: write error: Broken pipe\n"},
      {"closed pipe, SIGPIPE as usual", "", true, false, 128 + SIGPIPE, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("URLs", "a\nb\n");
    ProgramOptions options;
    options.stdout_path = c.stdout_path;
    options.close_stdout = c.close_stdout;
    options.ignore_sigpipe = c.ignore_sigpipe;
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), input, options);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_FALSE(result.timed_out) << c.name;
  }
}

}  // namespace
}  // namespace webpages
