#include "console/console_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <sstream>

namespace webpages {
namespace {

TEST(ConsoleOutputTest, WritesTextAndDecimalNumbers) {
  std::stringbuf device;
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
class FullDevice : public std::streambuf {
 public:
  explicit FullDevice(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  int_type overflow(int_type c) override {
    if (taken.size() == room_) {
      errno = ENOSPC;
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
  EXPECT_FALSE(out.failed());
  out.write("def");
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  errno = EPIPE;
  out.write("ghi");
  out.flush();
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_EQ(device.taken, "abcd");
}

TEST(ConsoleOutputTest, FailedFlushIsAFailure) {
  struct NoSync : std::stringbuf {
    int sync() override {
      errno = 0;  // a device that gives no reason
      return -1;
    }
  } device;
  ConsoleOutput out(device);
  out.write("x");
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), EIO);
}

}  // namespace
}  // namespace webpages
