// A scripted session cut at every byte: each cut must end quickly with
// status 0 and write exactly what the model of the program writes for that
// much input.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"
#include "reference_session.h"

namespace webpages::testing {
namespace {

TEST(TruncationTest, EveryCutOfASessionEndsCleanly) {
  const std::string page_file = "http://a.example/\r\nhttp://b.example/\n\nhttp://a.example/\n";
  const std::string script =
      " junk\n0x3 p i http://c.example/ w http://a.example/\n"
      "m http://b.example/ d http://a.example/ x s p i " +
      std::string(1001, 'L') + " w http://c.example/ Q q\n";
  TempDir dir;
  dir.write("URLs", page_file);
  ProgramOptions options;
  options.timeout_seconds = 1;
  for (std::size_t cut = 0; cut <= script.size(); ++cut) {
    const std::string input = script.substr(0, cut);
    const ProgramResult result = runProgram(WEBPAGES_BINARY, dir.path(), input, options);
    ASSERT_FALSE(result.timed_out) << "cut at " << cut;
    ASSERT_EQ(result.status, 0) << "cut at " << cut;
    ASSERT_EQ(result.out, referenceSession(input, page_file)) << "cut at " << cut;
  }
  EXPECT_EQ(dir.read("URLs"), page_file);
}

}  // namespace
}  // namespace webpages::testing
