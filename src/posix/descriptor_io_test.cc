#include "posix/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "posix/signal_disposition.h"
#include "posix/unique_fd.h"

namespace webpages {
namespace {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// A pipe whose ends do not block, as a program sharing a terminal can
// leave it.
Pipe nonBlockingPipe() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// An empty non-blocking descriptor is waited for, and what comes is read;
// a wait past its limit says EAGAIN; a wait that a signal cuts short says
// EINTR, for the caller's own rule.
TEST(DescriptorIoTest, ReadSomeWaitsOnEagain) {
  {
    Pipe pipe = nonBlockingPipe();
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(write(pipe.write_end.get(), "abc", 3), 3);
    });
    char bytes[8];
    EXPECT_EQ(readSome(pipe.read_end.get(), bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    writer.join();
    pipe.write_end = UniqueFd();
    EXPECT_EQ(readSome(pipe.read_end.get(), bytes, sizeof bytes), 0);  // the end
  }
  {
    Pipe pipe = nonBlockingPipe();
    char byte = 0;
    errno = 0;
    EXPECT_EQ(readSome(pipe.read_end.get(), &byte, 1, ReadWait{20}), -1);
    EXPECT_EQ(errno, EAGAIN);
  }
  if (std::getenv("WEBPAGES_RUNNER") != nullptr) {
    // qemu-user, which runs the tests of the cross builds, does not always
    // deliver a pending signal that ppoll()'s mask unblocks.
    GTEST_SKIP() << "the other cases passed; signal masks are not tested under "
                 << std::getenv("WEBPAGES_RUNNER");
  }
  {
    // SIGUSR1 is blocked but while readSome() waits, and already pending;
    // a wait that kept it blocked would end at its limit, with EAGAIN.
    const SignalDisposition noted(SIGUSR1, [](int /*signal*/) {});
    sigset_t usr1;
    sigset_t before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &before);
    sigset_t waiting = before;
    sigdelset(&waiting, SIGUSR1);
    pthread_kill(pthread_self(), SIGUSR1);
    Pipe pipe = nonBlockingPipe();
    char byte = 0;
    errno = 0;
    EXPECT_EQ(readSome(pipe.read_end.get(), &byte, 1, ReadWait{5000, &waiting}), -1);
    EXPECT_EQ(errno, EINTR);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
}

// More than a pipe holds goes into a non-blocking one whole, as its reader
// makes room.
TEST(DescriptorIoTest, WriteAllWaitsForRoom) {
  Pipe pipe = nonBlockingPipe();
  const std::string text(1 << 20, 'x');
  std::string got;
  std::thread reader([&] {
    char bytes[4096];
    for (;;) {
      const ssize_t n = readSome(pipe.read_end.get(), bytes, sizeof bytes);
      if (n <= 0) break;
      got.append(bytes, static_cast<std::size_t>(n));
    }
  });
  const WriteResult result = writeAll(pipe.write_end.get(), text.data(), text.size());
  pipe.write_end = UniqueFd();
  reader.join();
  EXPECT_EQ(result.written, text.size());
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(got, text);
}

}  // namespace
}  // namespace webpages
