// The tests' main: GoogleTest's, with a deadline for each test. A test
// that hangs in the tests' own process (an endless loop, or a step that has
// grown from constant to linear time over 100,000 pages) then fails with
// its name and a message of its own, before the suite's time limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "posix/signal_disposition.h"
#include "program_runner.h"

namespace {

// Generous under an emulator or the sanitizers, and below the suite's
// time limit of 120 seconds a test.
constexpr unsigned TEST_DEADLINE_SECONDS = 100;

// The test that runs, for the alarm's handler; its names live as long as
// the test.
const ::testing::TestInfo* running_test = nullptr;

void writeText(const char* text) {
  const std::size_t length = std::strlen(text);
  for (std::size_t written = 0; written < length;) {
    const ssize_t put = write(STDERR_FILENO, text + written, length - written);
    if (put <= 0) return;
    written += static_cast<std::size_t>(put);
  }
}

// Says which test ran past its deadline, and ends the tests: what the test
// left running cannot be stopped from here.
void onDeadline(int /*signal*/) {
  writeText("\nFAILED: ");
  if (running_test != nullptr) {
    writeText(running_test->test_suite_name());
    writeText(".");
    writeText(running_test->name());
  }
  writeText(" ran past its deadline: an endless loop, or a step far slower than it should be\n");
  _exit(1);
}

class TestDeadline : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    running_test = &test;
    alarm(TEST_DEADLINE_SECONDS);
  }
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override {
    alarm(0);
    running_test = nullptr;
  }
};

// The programs the tests start (the program, the pager, the shell) keep
// what they write for the user, such as less's history, under HOME and the
// XDG directories: these point into a directory of the run's own, so that
// the tests never write into the home of whoever runs them.
void homeInto(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    setenv(name, (home + "/" + name).c_str(), 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const webpages::testing::TempDir home;
  homeInto(home.path());
  const webpages::SignalDisposition deadline(SIGALRM, onDeadline);
  // GoogleTest owns the listeners it is given.
  ::testing::UnitTest::GetInstance()->listeners().Append(
      std::make_unique<TestDeadline>().release());
  return RUN_ALL_TESTS();
}
