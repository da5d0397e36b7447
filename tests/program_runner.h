// Runs the built program as a child process, for end-to-end tests.
#ifndef WEBPAGES_TESTS_PROGRAM_RUNNER_H_
#define WEBPAGES_TESTS_PROGRAM_RUNNER_H_

#include <clocale>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webpages::testing {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;         // the exit status, or 128 + the signal that ended it
  bool timed_out = false;  // killed after ProgramOptions::timeout_seconds
};

// Variables to set in the program's environment, in order; std::nullopt
// unsets one.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramOptions {
  // The program's arguments.
  std::vector<std::string> args;
  // Changes to the environment the program inherits from the tests.
  Environment environment;
  // Run as the user nobody when the tests run as root, so that file
  // permissions apply to the program. See unprivilegedUser().
  bool unprivileged = false;
  // Standard input comes from this file instead of a pipe, when set.
  std::string stdin_path;
  // Standard input is closed when the program starts.
  bool close_stdin = false;
  // The program's ends of the standard input and output pipes are
  // non-blocking.
  bool nonblocking = false;
  // The input is written only after this pause, so that the program meets
  // an empty pipe first.
  double input_delay_seconds = 0;
  // The program's stack is limited to this many KiB, when set.
  unsigned stack_limit_kib = 0;
  // Standard output goes to this file instead of a pipe, when set.
  std::string stdout_path;
  // The pipe on standard output is closed before the program starts.
  bool close_stdout = false;
  // The program starts with SIGPIPE ignored.
  bool ignore_sigpipe = false;
  // Standard output is read at most this many bytes at a time, with this
  // pause after each read: a slow reader, which makes the program's writes
  // short or, with `nonblocking`, fail with EAGAIN.
  std::size_t read_chunk = 65536;
  double read_pause_seconds = 0;
  double timeout_seconds = 30;
};

// Whether the program can be run as an unprivileged user: true when the
// tests do not run as root, or when the user nobody exists. `reason` says
// why not otherwise.
bool unprivilegedUser(std::string& reason);

// Runs `task` in a child process, as the user nobody when the tests run as
// root, and returns what it returned, so that file permissions apply to
// code that runs in the tests' own process. REQUIRES: unprivilegedUser()
std::string runUnprivileged(const std::function<std::string()>& task);

// What can be read from `fd` until its end, or until a read fails.
std::string readToEnd(int fd);

// Whether the locale `name` ("" for none) can be loaded.
inline bool localeExists(const char* name) {
  if (*name == '\0') return true;
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

// The command that runs the program: WEBPAGES_RUNNER from the environment
// (a wrapper such as valgrind, split at blanks) followed by `binary`.
std::vector<std::string> programCommand(const std::string& binary);

// In a child process about to become the program: applies `environment`,
// enters `directory`, closes every descriptor but the standard streams,
// and runs `command` (programCommand() and the
// arguments, or a shell that runs them). Never returns: it exits with 126
// when the directory cannot be entered, and 127 when the command cannot
// run.
[[noreturn]] void execInChild(const std::vector<std::string>& command, const std::string& directory,
                              const Environment& environment);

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
