#include "posix/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace webpages {

namespace {

// A process and its parent.
struct Listed {
  ProcessState process;
  pid_t parent = 0;
};

// Reads the start of the file at `path`, one of a process's in /proc,
// into `text`, ended by a NUL. Returns false when it could not be read or
// was empty, as when the process has gone.
template <std::size_t N>
bool readStart(const std::string& path, char (&text)[N]) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = read(fd, text, N - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  return true;
}

// The process of /proc/`name`/stat, or false when it has gone or the
// line cannot be read.
bool readStat(const char* name, Listed& listed) {
  char text[512];
  if (!readStart(std::string("/proc/") + name + "/stat", text)) return false;
  // The name, in parentheses, may hold blanks and parentheses itself.
  const char* const close_paren = std::strrchr(text, ')');
  if (close_paren == nullptr || close_paren[1] != ' ' || close_paren[2] == '\0') return false;
  listed.process.pid = static_cast<pid_t>(std::strtol(text, nullptr, 10));
  listed.process.state = close_paren[2];
  listed.parent = static_cast<pid_t>(std::strtol(close_paren + 3, nullptr, 10));
  return true;
}

// Whether process `pid` sleeps in the kernel's function `where`, as
// /proc/`pid`/wchan names it.
bool sleepsIn(pid_t pid, const char* where) {
  char text[64];
  return readStart("/proc/" + std::to_string(pid) + "/wchan", text) &&
         std::strcmp(text, where) == 0;
}

}  // namespace

Descendants descendantsOf(pid_t ancestor) {
  Descendants found;
  DIR* const proc = opendir("/proc");
  if (proc == nullptr) return found;
  std::vector<Listed> all;
  for (const dirent* entry = readdir(proc); entry != nullptr; entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    Listed listed;
    if (readStat(entry->d_name, listed)) all.push_back(listed);
  }
  closedir(proc);
  found.known = true;
  // Parents first or not, each pass takes the children of those found.
  std::vector<pid_t> parents{ancestor};
  while (!parents.empty()) {
    std::vector<pid_t> children;
    for (const Listed& listed : all) {
      for (const pid_t parent : parents) {
        if (listed.parent == parent) {
          found.processes.push_back(listed.process);
          ProcessState& process = found.processes.back();
          if (process.state == 'S') process.waits_for_child = sleepsIn(process.pid, "do_wait");
          children.push_back(listed.process.pid);
        }
      }
    }
    parents = std::move(children);
  }
  return found;
}

}  // namespace webpages
