// The program on a processor that lacks what this one has: under valgrind,
// whose processor reports no AVX-512, whatever the machine's has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "program_runner.h"
#include "string_console.h"

namespace webpages::testing {
namespace {

// Whether `name` is a program on PATH.
bool onSearchPath(const std::string& name) {
  const char* const path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    std::error_code error;
    if (!directory.empty() && std::filesystem::is_regular_file(directory + "/" + name, error)) {
      return true;
    }
  }
  return false;
}

// Whether this build, and so the program beside it, is built with
// AddressSanitizer, whose runtime valgrind cannot run.
#if defined(__SANITIZE_ADDRESS__)
#define WEBPAGES_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEBPAGES_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef WEBPAGES_ADDRESS_SANITIZER
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// Seeding and runs of queries hash many URLs at once, eight to a vector
// where the processor can: where it cannot, they are hashed one by one.
TEST(OtherProcessorTest, HashingWithoutAvx512) {
  if (std::getenv("WEBPAGES_RUNNER") != nullptr) {
    GTEST_SKIP() << "the program already runs under " << std::getenv("WEBPAGES_RUNNER");
  }
  if (!onSearchPath("valgrind")) GTEST_SKIP() << "valgrind is not installed";
  if (ADDRESS_SANITIZER)
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
  TempDir dir;
  std::string pages;
  std::string input = "100\n";
  for (int i = 0; i < 100; ++i) {
    pages += "http://x.example/" + std::to_string(i) + "\n";
    input += "w http://x.example/" + std::to_string(i) + "\n";
  }
  dir.write("URLs", pages);
  std::string expected = COUNT_PROMPT;
  for (int i = 0; i < 100; ++i) expected += pass(true) + positionAnswer(i);
  expected += pass(false);
  ProgramOptions options;
  options.args = {"--file=URLs"};
  setenv("WEBPAGES_RUNNER", "valgrind -q --error-exitcode=99", 1);
  const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), input + "q\n", options);
  unsetenv("WEBPAGES_RUNNER");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

}  // namespace
}  // namespace webpages::testing
