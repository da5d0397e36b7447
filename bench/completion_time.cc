// Times what one Tab at the menu costs: the candidates for a prefix, built
// as the line editor takes them, from a list seeded with a page file.
//   completion_time PAGE_FILE PREFIX   (prints the median of 9 runs, in ms)
#include <algorithm>
#include <chrono>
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
  std::vector<double> times;
  std::size_t candidates = 0;
  for (int run = 0; run < 9; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const webpages::Completions completions =
        webpages::completionsOf(list, "", argv[2], webpages::Charset::UTF8);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    candidates = completions.matches.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("%d pages, %zu candidates, %.2f ms\n", list.count(), candidates,
              times[times.size() / 2]);
  return 0;
}
