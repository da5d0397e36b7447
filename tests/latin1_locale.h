// A Latin-1 locale, made for the tests with localedef in a directory of
// their own, which LOCPATH then names: most machines have none installed.
#ifndef WEBPAGES_TESTS_LATIN1_LOCALE_H_
#define WEBPAGES_TESTS_LATIN1_LOCALE_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "program_runner.h"

namespace webpages::testing {

class Latin1Locale {
 public:
  // The locale's name under LOCPATH.
  static constexpr const char* NAME = "en_US.ISO-8859-1";

  Latin1Locale() {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      // A name with a slash is a directory; without one, the system's
      // archive.
      execInChild({"localedef", "-i", "en_US", "-f", "ISO-8859-1", std::string("./") + NAME},
                  dir_.path(), {});
    }
    // localedef exits 1 after mere warnings; the files tell.
    if (child > 0) waitpid(child, nullptr, 0);
    struct stat made {};
    made_ = stat((dir_.path() + "/" + NAME + "/LC_CTYPE").c_str(), &made) == 0;
  }

  // Whether the locale was made.
  bool made() const { return made_; }

  // The directory for LOCPATH.
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool made_ = false;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_LATIN1_LOCALE_H_
