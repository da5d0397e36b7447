// A read of the terminal that a signal interrupts, as one whose handler
// asks for no restart does. No signal of the program's own does that, so
// this binary replaces read(), and stands apart from the other tests.
// The C library's checked wrapper of read() would stand in the way.
#undef _FORTIFY_SOURCE
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "terminal/line_mode_input.h"
#include "terminal/terminal_signals.h"

namespace {

// The terminal whose next reads fail with EINTR, through any descriptor
// of it (the input reads a description of its own), and how many of them.
dev_t interrupted_terminal = 0;
int interrupted_reads = 0;

bool isInterruptedTerminal(int fd) {
  struct stat file {};
  return fstat(fd, &file) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == interrupted_terminal;
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  if (interrupted_reads > 0 && isInterruptedTerminal(fd)) {
    --interrupted_reads;
    errno = EINTR;
    return -1;
  }
  return syscall(SYS_read, fd, buffer, size);
}

namespace webpages {
namespace {

// In line mode a read that a signal interrupts is tried again: the line
// comes, and no error ends the input.
TEST(InterruptedReadTest, LineModeReadsOnAfterAnInterruptedRead) {
  int terminal = -1;
  int program = -1;
  ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(write(terminal, "p\n", 2), 2);
  {
    TerminalSignals signals(program);
    LineModeInput input(program, signals);
    struct stat file {};
    ASSERT_EQ(fstat(program, &file), 0);
    interrupted_terminal = file.st_rdev;
    interrupted_reads = 2;
    char bytes[16] = {};
    const std::streamsize got = input.sgetn(bytes, sizeof bytes);
    EXPECT_EQ(interrupted_reads, 0);  // both reads were tried
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got > 0 ? got : 0)), "p\n");
    EXPECT_EQ(input.error(), 0);
  }
  close(terminal);
  close(program);
}

}  // namespace
}  // namespace webpages
