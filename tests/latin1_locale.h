// Locales of other charsets than UTF-8, a Latin-1 one among them, made for
// the tests.
#ifndef WEBPAGES_TESTS_LATIN1_LOCALE_H_
#define WEBPAGES_TESTS_LATIN1_LOCALE_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "program_runner.h"

namespace webpages::testing {

// Locales made for the tests with localedef in a directory of their own,
// which LOCPATH then names: most machines have none installed. Each is
// named as its source and its character map make it: en_US.ISO-8859-1.
class MadeLocales {
 public:
  struct Source {
    const char* locale;   // as /usr/share/i18n/locales names it: "en_US"
    const char* charmap;  // as /usr/share/i18n/charmaps names it: "ISO-8859-1"
  };

  explicit MadeLocales(std::initializer_list<Source> sources) {
    for (const Source& source : sources) {
      const std::string name = std::string(source.locale) + "." + source.charmap;
      const pid_t child = fork();
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // A name with a slash is a directory; without one, the system's
        // archive.
        execInChild({"localedef", "-i", source.locale, "-f", source.charmap, "./" + name},
                    dir_.path(), {});
      }
      // localedef exits 1 after mere warnings; the files tell.
      if (child > 0) waitpid(child, nullptr, 0);
    }
  }

  // Whether the locale `name` was made.
  bool made(const std::string& name) const {
    struct stat made {};
    return stat((dir_.path() + "/" + name + "/LC_CTYPE").c_str(), &made) == 0;
  }

  // The directory for LOCPATH.
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// The Latin-1 locale that most tests of another charset use.
class Latin1Locale {
 public:
  // The locale's name under LOCPATH.
  static constexpr const char* NAME = "en_US.ISO-8859-1";

  Latin1Locale() : locales_({{"en_US", "ISO-8859-1"}}) {}

  // Whether the locale was made.
  bool made() const { return locales_.made(NAME); }

  // The directory for LOCPATH.
  const std::string& path() const { return locales_.path(); }

 private:
  MadeLocales locales_;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_LATIN1_LOCALE_H_
