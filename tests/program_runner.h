// Runs the built program as a child process, for end-to-end tests.
#ifndef WEBPAGES_TESTS_PROGRAM_RUNNER_H_
#define WEBPAGES_TESTS_PROGRAM_RUNNER_H_

#include <string>
#include <vector>

namespace webpages::testing {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;         // the exit status, or 128 + the signal that ended it
  bool timed_out = false;  // killed after ProgramOptions::timeout_seconds
};

struct ProgramOptions {
  // Run as the user nobody when the tests run as root, so that file
  // permissions apply to the program.
  bool unprivileged = false;
  // Standard output goes to this file instead of a pipe, when set.
  std::string stdout_path;
  // The pipe on standard output is closed before the program starts.
  bool close_stdout = false;
  // The program starts with SIGPIPE ignored.
  bool ignore_sigpipe = false;
  double timeout_seconds = 30;
};

// The command that runs the program: WEBPAGES_RUNNER from the environment
// (a wrapper such as valgrind, split at blanks) followed by `binary`.
std::vector<std::string> programCommand(const std::string& binary);

// Runs `binary` with working directory `directory`, feeding it `input` on
// standard input through a pipe that is closed after it.
ProgramResult runProgram(const std::string& binary, const std::string& directory,
                         const std::string& input, const ProgramOptions& options = {});

// A fresh, empty directory that is removed with everything in it when this
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to the file `name` inside the directory.
  void write(const std::string& name, const std::string& content) const;
  // Returns the content of the file `name`, or "<missing>".
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_PROGRAM_RUNNER_H_
