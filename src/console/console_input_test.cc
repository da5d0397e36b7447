#include "console/console_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "string_console.h"

namespace webpages {
namespace {

using testing::StringConsole;
using testing::StringSink;

TEST(ConsoleInputTest, ReadCommandSkipsEveryWhiteSpaceByte) {
  StringConsole console(" \t\n\v\f\rab");
  EXPECT_EQ(console.in().readCommand(), 'a');
  EXPECT_EQ(console.in().readCommand(), 'b');
  EXPECT_EQ(console.in().readCommand(), ConsoleInput::END);
}

TEST(ConsoleInputTest, EveryOtherByteIsACommand) {
  const std::string bytes(
      "\0\x01\x7f\x80\xff"
      "A",
      6);
  StringConsole console(bytes);
  for (const char c : bytes) {
    EXPECT_EQ(console.in().readCommand(), static_cast<unsigned char>(c)) << int(c);
  }
}

TEST(ConsoleInputTest, ReadWordTakesBytesUpToWhiteSpace) {
  const struct {
    std::string input;
    std::size_t capacity;
    std::optional<std::size_t> length;
    std::string stored;
    std::string unread;
  } cases[] = {
      {"  abc def", 10, 3, "abc", " def"},
      {"abc", 10, 3, "abc", ""},
      {"\n\r\tx\ny", 10, 1, "x", "\ny"},
      {"abcdefgh z", 3, 8, "abc", " z"},  // the rest of a long word is dropped
      {"abc\vz", 3, 3, "abc", "\vz"},
      {std::string("a\0b c", 5), 10, 3, std::string("a\0b", 3), " c"},
      {"", 10, std::nullopt, "", ""},
      {" \n\t ", 10, std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    StringConsole console(c.input);
    std::string buffer(c.capacity, '#');
    const auto length = console.in().readWord(buffer.data(), c.capacity);
    EXPECT_EQ(length, c.length) << c.input;
    if (length) {
      EXPECT_EQ(buffer.substr(0, std::min(*length, c.capacity)), c.stored) << c.input;
    }
    EXPECT_EQ(console.unread(), c.unread) << c.input;
  }
}

TEST(ConsoleInputTest, PeekBufferedCommandSeesWhatTheReadsWouldTake) {
  // Commands m, w and p are wanted, with words of at most 5 bytes.
  const struct {
    std::string input;
    bool whole;  // a wanted command and its word lie whole in the buffer
    int command;
    std::string word;
  } cases[] = {
      {"m abc\nq", true, 'm', "abc"},
      {" \t\nw\r\n\vx y", true, 'w', "x"},
      {"mabc ", true, 'm', "abc"},
      {"p\nq\n", true, 'p', "q"},
      {std::string("m a\0b\n", 6), true, 'm', std::string("a\0b", 3)},
      {"m abcde\n", true, 'm', "abcde"},
      {"m abcdef\n", false, 0, ""},  // too long
      {"x abc\n", false, 0, ""},     // not wanted
      {"mmmmmmmmmmmm", false, 0, ""},
      {"m abc", false, 0, ""},  // more of the word may come
      {"m  \n", false, 0, ""},
      {"m", false, 0, ""},
      {" \n", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    StringConsole peeked(c.input);
    peeked.in().peek();  // fills the buffer
    const auto next = peeked.in().peekBufferedCommand("mwp", 5);
    ASSERT_EQ(next.has_value(), c.whole) << c.input;
    if (!next) continue;
    EXPECT_EQ(next->command, c.command) << c.input;
    EXPECT_EQ(next->word, c.word) << c.input;
    // skip() leaves the input where the reads leave it.
    StringConsole read(c.input);
    std::string word(16, '#');
    EXPECT_EQ(read.in().readCommand(), c.command) << c.input;
    EXPECT_EQ(read.in().readWord(word.data(), word.size()), c.word.size()) << c.input;
    peeked.in().skip(next->length);
    EXPECT_EQ(peeked.unread(), read.unread()) << c.input;
  }
}

TEST(ConsoleInputTest, PeekBufferedCommandTellsNoLowBytesOnlyWithoutThem) {
  // Low bytes before, at and after the places where a scan of many bytes
  // at a time starts its next step.
  const std::string letters(40, 'u');
  for (const std::size_t at : {0, 1, 7, 8, 15, 16, 17, 31, 39}) {
    for (const char low : {'\0', '\x01', '\x1f', '\x7f'}) {
      std::string word = letters;
      word[at] = low;
      StringConsole console("w " + word + "\n");
      console.in().peek();
      const auto next = console.in().peekBufferedCommand("w", 64);
      ASSERT_TRUE(next.has_value()) << at;
      EXPECT_EQ(next->word, word) << at;
      const bool has_low = low != '\x7f';
      EXPECT_FALSE(has_low && next->no_low_bytes) << "byte " << int{low} << " at " << at;
    }
  }
}

TEST(ConsoleInputTest, PeekBufferedCommandSeesOnlyTheBuffer) {
  // Given a byte at a time, the buffer never holds a word and its end.
  StringConsole console("m abc\n", 1);
  for (int c = console.in().peek(); c != ConsoleInput::END; c = console.in().peek()) {
    EXPECT_FALSE(console.in().peekBufferedCommand("m", 5).has_value()) << c;
    console.in().get();
  }
}

TEST(ConsoleInputTest, SkipLineTakesThroughTheLineFeed) {
  StringConsole console("abc def\nnext");
  EXPECT_TRUE(console.in().skipLine());
  EXPECT_EQ(console.unread(), "next");
  StringConsole unended("abc");
  EXPECT_FALSE(unended.in().skipLine());
}

// Delivers its input in chunks, as a terminal delivers lines, and records
// what the output held each time the reader had to wait for a chunk.
class ChunkedInput : public InputSource {
 public:
  ChunkedInput(std::vector<std::string> chunks, const StringSink& output)
      : chunks_(std::move(chunks)), output_(output) {}

  std::vector<std::string> seen_at_wait;

 protected:
  std::streamsize xsgetn(char* bytes, std::streamsize size) override {
    seen_at_wait.push_back(output_.str());
    if (next_ == chunks_.size()) return 0;
    const std::string& chunk = chunks_[next_++];
    EXPECT_LE(chunk.size(), static_cast<std::size_t>(size));
    chunk.copy(bytes, chunk.size());
    return static_cast<std::streamsize>(chunk.size());
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
  const StringSink& output_;
};

TEST(ConsoleInputTest, FlushesOutputOnlyBeforeWaiting) {
  StringSink device;
  // A buffer in front of the device, which only flush() empties into it.
  struct Buffered : OutputSink {
    explicit Buffered(StringSink& to) : to_(to) {}
    std::string pending;
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      pending.append(s, static_cast<std::size_t>(n));
      return n;
    }
    int sync() override {
      to_.sputn(pending.data(), static_cast<std::streamsize>(pending.size()));
      pending.clear();
      return 0;
    }
    StringSink& to_;
  } buffered(device);
  ChunkedInput input({"ab", "c"}, device);
  ConsoleOutput out(buffered);
  ConsoleInput in(input, out);

  out.write("first ");
  EXPECT_EQ(in.get(), 'a');
  out.write("second ");
  EXPECT_EQ(in.get(), 'b');  // buffered: no flush
  out.write("third ");
  EXPECT_EQ(in.get(), 'c');
  EXPECT_EQ(in.get(), ConsoleInput::END);
  EXPECT_EQ(input.seen_at_wait,
            (std::vector<std::string>{"first ", "first second third ", "first second third "}));
}

TEST(ConsoleInputTest, EndOfInputIsFinal) {
  // A terminal gives more after an end of input; the reader does not ask.
  StringSink device;
  ChunkedInput input({"a"}, device);
  ConsoleOutput out(device);
  ConsoleInput in(input, out);
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), ConsoleInput::END);
  EXPECT_EQ(in.peek(), ConsoleInput::END);
  EXPECT_EQ(in.readCommand(), ConsoleInput::END);
  EXPECT_EQ(input.seen_at_wait.size(), 2u);
}

TEST(ConsoleInputTest, AFailedReadEndsTheInputAndSaysWhy) {
  // Two chunks arrive, then the device fails.
  StringConsole console("m a", 2, EIO);
  EXPECT_EQ(console.in().readCommand(), 'm');
  std::string word(8, '#');
  EXPECT_EQ(console.in().readWord(word.data(), word.size()), 1u);
  EXPECT_EQ(word[0], 'a');
  EXPECT_EQ(console.in().error(), EIO);
  EXPECT_EQ(console.in().readCommand(), ConsoleInput::END);
  EXPECT_EQ(console.in().peek(), ConsoleInput::END);

  StringConsole ended("m a");
  EXPECT_EQ(ended.unread(), "m a");
  EXPECT_EQ(ended.in().error(), 0);
}

TEST(ConsoleInputTest, NothingIsReadOnceTheOutputHasFailed) {
  StringSink device;
  ChunkedInput input({"ab", "c"}, device);
  struct Full : OutputSink {
    int_type overflow(int_type /*c*/) override {
      setError(ENOSPC);
      return traits_type::eof();
    }
  } full;
  ConsoleOutput out(full);
  ConsoleInput in(input, out);
  out.write("prompt");
  EXPECT_EQ(in.get(), ConsoleInput::END);
  EXPECT_TRUE(input.seen_at_wait.empty());
}

}  // namespace
}  // namespace webpages
