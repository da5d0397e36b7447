// End-to-end tests: the built program, run in a fresh directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "posix/signal_disposition.h"
#include "program_runner.h"
#include "string_console.h"

namespace webpages {
namespace {

using namespace testing;

const std::string PLAIN = pass(false);
const std::string URL_PASS = pass(true);

ProgramResult run(const TempDir& dir, const std::string& input) {
  return runProgram(WEBPAGES_BINARY, dir.path(), input);
}

TEST(ProgramTest, SeedsFromThePageFileAndQuits) {
  TempDir dir;
  dir.write("URLs", "a\nb\nc\n");
  const ProgramResult result = run(dir, "2 p q\n");
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing({"a", "b"}) + PLAIN);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "a\nb\nc\n");
}

// Through a pipe the listing is the page file's bytes, whatever a
// terminal would make of them; the visible form is for terminals only.
TEST(ProgramTest, StoredBytesListExactlyThroughAPipe) {
  TempDir dir;
  // NOLINTBEGIN(misc-misleading-bidirectional): the bytes under test
  const std::vector<std::string> urls = {
      "a\x1b[6n", "b\x9b\xff\xc0\x9b", "c\342\200\256d", "e\342\200\250\342\200\213", " f ",
      "g\\h"};
  // NOLINTEND(misc-misleading-bidirectional)
  std::string file;
  for (const std::string& url : urls) file += url + "\n";
  dir.write("URLs", file);
  ProgramOptions options;
  options.environment = {{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}};
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "6 p q", options);
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing(urls) + PLAIN);
  EXPECT_EQ(result.status, 0);
}

// Through a pipe there is no line editor: a tab separates words, an escape
// sequence is part of a URL, and a Ctrl-D byte is a command like any other.
TEST(ProgramTest, TabsAndEscapesThroughAPipeAreData) {
  TempDir dir;
  dir.write("URLs", "http://a.example/\n");
  const ProgramResult result =
      run(dir, "1 i\tb\x1b[D\x1b[Ac\tw\thttp://a\t\x04 w b\x1b[D\x1b[Ac q\n");
  EXPECT_EQ(result.out, COUNT_PROMPT + URL_PASS + URL_PASS + NOT_IN_LIST + PLAIN + UNKNOWN_COMMAND +
                            URL_PASS + positionAnswer(1) + PLAIN);
  EXPECT_EQ(result.status, 0);
}

TEST(ProgramTest, MissingPageFileIsLeftBehindEmpty) {
  TempDir dir;
  const ProgramResult result = run(dir, "10\np\nq\n");
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing({}) + PLAIN);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("URLs"), "");
}

TEST(ProgramTest, EndOfInputEndsCleanly) {
  const struct {
    std::string input;
    std::string output;
    bool file_opened;
  } cases[] = {
      {"", COUNT_PROMPT + "\n", false},
      {"0\n", COUNT_PROMPT + COUNT_PROMPT + "\n", false},
      {"junk", COUNT_PROMPT + COUNT_PROMPT + "\n", false},
      {"3", COUNT_PROMPT + MENU_PROMPT + "\n", true},
      {"3 i", COUNT_PROMPT + MENU_PROMPT + URL_PROMPT_TEXT + "\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ProgramResult result = run(dir, c.input);
    EXPECT_EQ(result.out, c.output) << c.input;
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(dir.read("URLs") != "<missing>", c.file_opened) << c.input;
  }
}

// The program goes on after a page-file error, but its status says that
// one was reported, whether it ends on q or at the end of input.
TEST(ProgramTest, UnreadablePageFileIsReportedOnStandardError) {
  for (const std::string end : {" q", ""}) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/URLs");
    const ProgramResult result = run(dir, "5 p i a w a" + end);
    EXPECT_EQ(result.out,
              COUNT_PROMPT + PLAIN + listing({}) + URL_PASS + URL_PASS + positionAnswer(0) + PLAIN)
        << end;
    EXPECT_EQ(result.err, "webpages: cannot read 'URLs': Is a directory\n") << end;
    EXPECT_EQ(result.status, 1) << end;
  }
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
       "webpages: cannot read 'URLs': Permission denied\n"},
      {"directory that takes no new file",
       [](const TempDir& dir) { chmod(dir.path().c_str(), 0555); },
       "webpages: cannot create 'URLs': Permission denied\n"},
      {"dangling symbolic link",
       [](const TempDir& dir) { ASSERT_EQ(symlink("nowhere", (dir.path() + "/URLs").c_str()), 0); },
       "webpages: cannot read 'URLs': No such file or directory\n"},
  };
  std::string reason;
  if (!unprivilegedUser(reason)) GTEST_SKIP() << reason;
  for (const auto& c : cases) {
    TempDir dir;
    chmod(dir.path().c_str(), 0777);  // the unprivileged program must reach it
    c.prepare(dir);
    ProgramOptions options;
    options.unprivileged = true;
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "5 p q", options);
    EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing({}) + PLAIN) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/nowhere")) << c.name;
  }
}

// The page file here is a pipe that never ends; counting what the program
// took from it shows that only the pages wanted are read.
TEST(ProgramTest, ReadsNoMoreOfAnEndlessPageFileThanItNeeds) {
  setDisposition(SIGPIPE, SIG_IGN);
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
    for (ssize_t put = 0;
         written < (std::size_t{1} << 30) && (put = write(fd, lines.data(), lines.size())) > 0;) {
      written += static_cast<std::size_t>(put);
    }
    close(fd);
  });
  const ProgramResult result = run(dir, "3 p q");
  writer.join();
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN +
                            listing({"http://example.com/page/0", "http://example.com/page/1",
                                     "http://example.com/page/2"}) +
                            PLAIN);
  EXPECT_EQ(result.status, 0);
  EXPECT_LT(written, std::size_t{1} << 20);
}

// Options answered, usage errors refused with status 2, and the page
// file named by --file used and quoted in messages.
TEST(ProgramTest, OptionsAndUsageErrors) {
  const std::string TRY = "Try 'webpages --help' for more information.\n";
  const std::string USAGE = "Usage: webpages [OPTION]...\n";
  const std::string VERSION = "webpages " WEBPAGES_VERSION "\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;  // the whole output, or its first line for --help and --version
    std::string err;
    std::string page_file;  // the page file left behind, relative to the directory
  } cases[] = {
      {{"--help"}, "", 0, USAGE, "", ""},
      {{"-h", "--file=other"}, "", 0, USAGE, "", ""},
      {{"--version"}, "", 0, VERSION, "", ""},
      {{"-V"}, "", 0, VERSION, "", ""},
      {{"--bogus"}, "2 p q", 2, "", "webpages: unrecognized option '--bogus'\n" + TRY, ""},
      {{"-x"}, "2 p q", 2, "", "webpages: invalid option -- 'x'\n" + TRY, ""},
      {{"-f"}, "2 p q", 2, "", "webpages: option requires an argument -- 'f'\n" + TRY, ""},
      {{"--no"},
       "2 p q",
       2,
       "",
       "webpages: option '--no' is ambiguous; possibilities: '--no-line-editing' '--no-pager'\n" +
           TRY,
       ""},
      // As GNU tools answer: --help and --version act as soon as they come.
      {{"--help", "--bogus"}, "", 0, USAGE, "", ""},
      {{"--version", "--bogus"}, "", 0, VERSION, "", ""},
      {{"--help", "--file="}, "", 0, USAGE, "", ""},
      {{"--bogus", "--help"},
       "2 p q",
       2,
       "",
       "webpages: unrecognized option '--bogus'\n" + TRY,
       ""},
      {{"stray"}, "2 p q", 2, "", "webpages: extra operand 'stray'\n" + TRY, ""},
      {{"--help", "stray"}, "", 0, USAGE, "", ""},  // as GNU tools answer
      {{"--file="}, "2 p q", 2, "", "webpages: the page file's name is empty\n" + TRY, ""},
      {{"-f", "-"},
       "2 p q",
       2,
       "",
       "webpages: the page file cannot be standard input, which carries the commands\n" + TRY,
       ""},
      // A name is quoted and shown visibly, so that a message is one line.
      {{"-f", "no\n\x1b[2J/it's"},
       "2 p q",
       1,
       COUNT_PROMPT + PLAIN + listing({}) + PLAIN,
       "webpages: cannot create 'no\\012\\033[2J/it\\'s': No such file or directory\n",
       ""},
      {{"-f", "list"}, "2 p q", 0, COUNT_PROMPT + PLAIN + listing({"x", "y"}) + PLAIN, "", "list"},
      {{"--file=new"}, "2 p q", 0, COUNT_PROMPT + PLAIN + listing({}) + PLAIN, "", "new"},
      {{"--file", "no/such"},
       "2 p q",
       1,
       COUNT_PROMPT + PLAIN + listing({}) + PLAIN,
       "webpages: cannot create 'no/such': No such file or directory\n",
       ""},
      // A path that cannot be opened for another reason than a missing file
      // is a failed read, not a failed create.
      {{"--file=list/URLs"},
       "2 p q",
       1,
       COUNT_PROMPT + PLAIN + listing({}) + PLAIN,
       "webpages: cannot read 'list/URLs': Not a directory\n",
       ""},
      {{"--no-line-editing"}, "2 p q", 0, COUNT_PROMPT + PLAIN + listing({}) + PLAIN, "", "URLs"},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += " " + arg;
    TempDir dir;
    dir.write("list", "x\ny\nz\n");
    ProgramOptions options;
    options.args = c.args;
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), c.input, options);
    EXPECT_EQ(result.status, c.status) << name;
    const bool first_line = c.out == USAGE || c.out == VERSION;
    EXPECT_EQ(first_line ? result.out.substr(0, result.out.find('\n') + 1) : result.out, c.out)
        << name;
    EXPECT_EQ(result.err, c.err) << name;
    // Nothing but the page file named, if any, is created.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename() != "list") files.push_back(entry.path().filename().string());
    }
    const std::vector<std::string> expected_files = c.page_file.empty() || c.page_file == "list"
                                                        ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.page_file};
    EXPECT_EQ(files, expected_files) << name;
  }
}

// Through pipes, a name in a message is shown in the locale's character
// set, which the program reads only when there is text to show.
TEST(ProgramTest, MessagesShowNamesInTheLocalesCharacterSet) {
  const struct {
    const char* lang;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"C.UTF-8",
       {"--file=\xc4\x85/x"},
       "webpages: cannot create '\xc4\x85/x': No such file or directory\n"},
      {"C",
       {"--file=\xc4\x85/x"},
       "webpages: cannot create '\\304\\205/x': No such file or directory\n"},
      {"C.UTF-8",
       {"--\xc4\x85"},
       "webpages: unrecognized option '--\xc4\x85'\nTry 'webpages --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    if (!localeExists(c.lang)) {
      std::cout << "skipped: the locale " << c.lang << " is missing here\n";
      continue;
    }
    TempDir dir;
    ProgramOptions options;
    options.args = c.args;
    options.environment = {{"LANG", c.lang}, {"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}};
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "1 q", options);
    EXPECT_EQ(result.err, c.err) << c.lang << " " << c.args[0];
  }
}

// The writer of this page file sends the pages wanted and then stays
// silent with the pipe open: the program must not wait for more.
TEST(ProgramTest, APageFileThatIsAQuietPipeDoesNotHoldUpTheProgram) {
  TempDir dir;
  const std::string fifo = dir.path() + "/URLs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string lines = "a\nb\nc\nd\n";
    EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    char byte = 0;
    EXPECT_EQ(read(done[0], &byte, 1), 1);  // until the program has ended
    close(fd);
  });
  ProgramOptions options;
  options.timeout_seconds = 10;
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "3 p q", options);
  EXPECT_EQ(write(done[1], "x", 1), 1);
  writer.join();
  close(done[0]);
  close(done[1]);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing({"a", "b", "c"}) + PLAIN);
  EXPECT_EQ(result.status, 0);
}

// A failed read of standard input is reported as a failed write is; a
// descriptor that is only non-blocking is waited on.
TEST(ProgramTest, StandardInputThatFailsOrDoesNotBlock) {
  TempDir dir;
  dir.write("URLs", "a\nb\n");
  const struct {
    const char* name;
    ProgramOptions options;
    std::string input;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"a directory",
       [] {
         ProgramOptions o;
         o.stdin_path = ".";
         return o;
       }(),
       "", COUNT_PROMPT, "webpages: read error: Is a directory\n", 1},
      {"closed",
       [] {
         ProgramOptions o;
         o.close_stdin = true;
         return o;
       }(),
       "", COUNT_PROMPT, "webpages: read error: Bad file descriptor\n", 1},
      {"non-blocking and empty at first",
       [] {
         ProgramOptions o;
         o.nonblocking = true;
         o.input_delay_seconds = 0.3;
         return o;
       }(),
       "2 p q", COUNT_PROMPT + PLAIN + listing({"a", "b"}) + PLAIN, "", 0},
  };
  for (const auto& c : cases) {
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), c.input, c.options);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
}

// Standard output left non-blocking fills up when its reader is slower
// than the program; the program waits instead of failing.
TEST(ProgramTest, NonBlockingStandardOutputLosesNothing) {
  TempDir dir;
  dir.write("URLs", "a\nb\n");
  std::string input = "2";
  std::string expected = COUNT_PROMPT;
  for (int i = 0; i < 20000; ++i) {
    input += " p";
    expected += PLAIN + listing({"a", "b"});
  }
  ProgramOptions options;
  options.nonblocking = true;
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), input, options);
  EXPECT_EQ(result.out, expected + MENU_PROMPT + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Large buffers live on the heap, so a small stack is enough.
// A reader slower than the program: writes to a non-blocking pipe come
// back short or refused, and each is carried on until all is written.
TEST(ProgramTest, ShortWritesToASlowReaderAreResumed) {
  TempDir dir;
  std::string input = "2";
  std::string expected = COUNT_PROMPT;
  for (int i = 0; i < 20000; ++i) {
    input += " p";
    expected += PLAIN + listing({});
  }
  expected += PLAIN;
  ProgramOptions options;
  options.nonblocking = true;
  options.read_chunk = 3000;
  options.read_pause_seconds = 0.0005;
  options.timeout_seconds = 60;
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), input, options);
  EXPECT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// --help and --version report a device that takes nothing, too.
TEST(ProgramTest, HelpAndVersionToAFullDevice) {
  for (const char* option : {"--help", "--version"}) {
    TempDir dir;
    ProgramOptions options;
    options.args = {option};
    options.stdout_path = "/dev/full";
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "", options);
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.err, "webpages: write error: No space left on device\n") << option;
  }
}

TEST(ProgramTest, RunsOnASmallStack) {
  TempDir dir;
  dir.write("URLs", "a\nb\nc\n");
  ProgramOptions options;
  options.stack_limit_kib = 64;
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "3 p q\n", options);
  EXPECT_EQ(result.out, COUNT_PROMPT + PLAIN + listing({"a", "b", "c"}) + PLAIN);
  EXPECT_EQ(result.status, 0);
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

// Once output has failed, the program reads nothing more: the page file
// is neither created nor read.
TEST(ProgramTest, AFailedWriteStopsEverything) {
  TempDir dir;
  ProgramOptions options;
  options.stdout_path = "/dev/full";
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), "5 p q\n", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "webpages: write error: No space left on device\n");
  EXPECT_EQ(dir.read("URLs"), "<missing>");
}

}  // namespace
}  // namespace webpages
