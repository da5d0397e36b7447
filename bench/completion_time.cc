// Times what one Tab at the menu costs: the candidates for a prefix, built
// as the line editor takes them, from a list seeded with a page file.
//   completion_time PAGE_FILE PREFIX   (prints the median of 9 runs, in ms)
// The time is the process's CPU time, which other work on the machine
// hardly moves.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "store/page_file.h"
#include "store/web_page_list.h"
#include "terminal/completion.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: completion_time PAGE_FILE PREFIX\n");
    return 2;
  }
  webpages::WebPageList list;
  if (webpages::load(list, webpages::MAX_PAGES, argv[1])) {
    std::fprintf(stderr, "completion_time: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto cpu_ms = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  std::vector<double> times;
  std::size_t candidates = 0;
  for (int run = 0; run < 9; ++run) {
    const double start = cpu_ms();
    const webpages::Completions completions =
        webpages::completionsOf(list, "", argv[2], webpages::Charset::UTF8);
    times.push_back(cpu_ms() - start);
    candidates = completions.matches.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("%d pages, %zu candidates, %.2f ms\n", list.count(), candidates,
              times[times.size() / 2]);
  return 0;
}
