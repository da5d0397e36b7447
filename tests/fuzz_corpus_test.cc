// The committed fuzz corpora, replayed in every build through the fuzz
// targets' entry points, as libFuzzer replays them, with no libFuzzer and
// no clang: an input that once found a fault keeps guarding against it.
// The build gives each target's entry point a name of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef WEBPAGES_CORPUS_DIR
#error "WEBPAGES_CORPUS_DIR must be defined by the build"
#endif

extern "C" int sessionFuzzerInput(const std::uint8_t* data, std::size_t size);
extern "C" int wholeNumberFuzzerInput(const std::uint8_t* data, std::size_t size);
extern "C" int pageFileFuzzerInput(const std::uint8_t* data, std::size_t size);

namespace webpages::testing {
namespace {

using EntryPoint = int (*)(const std::uint8_t*, std::size_t);

// The files of the corpus `name`, sorted.
std::vector<std::filesystem::path> corpus(const std::string& name) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(WEBPAGES_CORPUS_DIR) / name)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Feeds each of `files` to `target` in a child process, as a fuzz target
// fails by aborting. Returns "" when all passed, or the file whose input
// ended the child and how.
std::string replay(EntryPoint target, const std::vector<std::filesystem::path>& files) {
  int names[2] = {-1, -1};
  if (pipe(names) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(names[0]);
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::ifstream file(files[i], std::ios::binary);
      const std::string input((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      // The number of the input about to run, for the parent to name.
      const auto number = static_cast<std::uint32_t>(i);
      if (write(names[1], &number, sizeof number) != sizeof number) _exit(3);
      target(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    _exit(0);
  }
  close(names[1]);
  std::uint32_t last = 0;
  bool any = false;
  for (std::uint32_t number = 0; read(names[0], &number, sizeof number) == sizeof number;) {
    last = number;
    any = true;
  }
  close(names[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "status " + std::to_string(WEXITSTATUS(status));
  return (any ? files[last].string() : std::string("before the first input")) + " ended it with " +
         how;
}

TEST(FuzzCorpusTest, EveryCommittedInputPasses) {
  const struct {
    const char* name;
    EntryPoint target;
  } targets[] = {
      {"session", sessionFuzzerInput},
      {"whole_number", wholeNumberFuzzerInput},
      {"page_file", pageFileFuzzerInput},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    const std::vector<std::filesystem::path> files = corpus(t.name);
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(replay(t.target, files), "");
  }
}

}  // namespace
}  // namespace webpages::testing
