/*
 * Checks when ConsoleOutput hands text to its sink and what it reports after a failure. Text waits
 * in the buffer, so a sink sees it only on flush() or on a write that does not fit. The failing
 * sinks refuse a byte, a whole write or the sync.
 */
#include "console/console_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include "string_console.h"

namespace webpages {
namespace {

using testing::StringSink;

TEST(ConsoleOutputTest, WritesTextAndDecimalNumbers) {
  StringSink device;
  ConsoleOutput out(device);
  out.write("n=");
  for (const std::int32_t n : {0, 7, 100000, -1, INT32_MAX, INT32_MIN}) {
    out.writeNumber(n);
    out.write(",");
  }
  out.flush();
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(out.error(), 0);
  EXPECT_EQ(device.str(), "n=0,7,100000,-1,2147483647,-2147483648,");
}

// A device that takes `room` bytes and then fails as a full disk does.
class FullDevice : public OutputSink {
 public:
  explicit FullDevice(std::size_t room) : room_(room) {}
  std::string taken;
  // Gives another reason from now on, as a device may.
  void failWith(int error) { setError(error); }

 protected:
  int_type overflow(int_type c) override {
    // A block can be taken in part: with room for 4, "abcdef" leaves "abcd" here, and the short
    // count makes put() record the failure.
    if (taken.size() == room_) {
      setError(ENOSPC);
      return traits_type::eof();
    }
    taken.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t room_;
};

TEST(ConsoleOutputTest, RemembersTheFirstFailureAndWritesNoMore) {
  FullDevice device(4);
  ConsoleOutput out(device);
  out.write("abc");
  out.write("def");
  EXPECT_FALSE(out.failed());  // still in the buffer
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  // The sink now names EPIPE, but flush() returns before asking it again, so ENOSPC stays.
  device.failWith(EPIPE);
  out.write("ghi");
  out.flush();
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_EQ(device.taken, "abcd");
}

// A device that refuses its first write and takes every later one.
class OnceFailingDevice : public OutputSink {
 public:
  std::string taken;
  int writes = 0;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override {
    // Refused writes count too, so a final count of 1 shows that the sink was not called again.
    if (writes++ == 0) {
      setError(EIO);
      return 0;
    }
    taken.append(bytes, static_cast<std::size_t>(size));
    return size;
  }
};

TEST(ConsoleOutputTest, NothingIsWrittenAfterAFailedWrite) {
  OnceFailingDevice device;
  ConsoleOutput out(device);
  out.write("abc");
  out.flush();
  EXPECT_EQ(out.error(), EIO);
  out.write("def");
  out.writeNumber(7);
  // Too large for the buffer, this takes the writeLarge() path, where put() must hold it back as
  // well.
  out.write(std::string(2 * ConsoleOutput::BUFFER_SIZE, 'x'));
  out.flush();
  EXPECT_EQ(device.taken, "");
  EXPECT_EQ(device.writes, 1);
  EXPECT_EQ(out.error(), EIO);
}

TEST(ConsoleOutputTest, HandsOverLargeTextInBlocks) {
  StringSink device;
  ConsoleOutput out(device);
  // With the "a" this makes exactly BUFFER_SIZE bytes, which write() still accepts without a
  // hand-over.
  const std::string block(ConsoleOutput::BUFFER_SIZE - 1, 'b');
  out.write("a");
  out.write(block);
  EXPECT_EQ(device.str(), "");  // exactly full, nothing handed over yet
  out.write("c");
  EXPECT_EQ(device.str(), "a" + block);
  const std::string huge(3 * ConsoleOutput::BUFFER_SIZE, 'h');
  // The waiting "c" must go out before the huge text, which bypasses the buffer.
  out.write(huge);
  out.flush();
  EXPECT_EQ(device.str(), "a" + block + "c" + huge);
}

TEST(ConsoleOutputTest, FailureWhenTheBufferFillsIsRemembered) {
  FullDevice device(10);
  ConsoleOutput out(device);
  // One byte over the buffer size goes straight to the sink, so the failure shows without a
  // flush().
  out.write(std::string(ConsoleOutput::BUFFER_SIZE + 1, 'x'));
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
}

TEST(ConsoleOutputTest, FailedFlushIsAFailure) {
  struct NoSync : StringSink {
    int sync() override { return -1; }  // a device that gives no reason
  } device;
  ConsoleOutput out(device);
  out.write("x");
  // The sink takes the "x"; only pubsync() fails, and fail() falls back to EIO.
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), EIO);
}

}  // namespace
}  // namespace webpages
