// webpages: keeps a list of web page addresses for one run, seeded from the
// file URLs and driven by one-letter commands on standard input.
#include <unistd.h>

#include <iostream>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/fd_streams.h"
#include "console/messages.h"
#include "console/session.h"
#include "store/page_file.h"
#include "store/web_page_list.h"

int main() {
  webpages::FdOutput standard_output(STDOUT_FILENO);
  webpages::FdInput standard_input(STDIN_FILENO);
  webpages::ConsoleOutput out(standard_output);
  webpages::ConsoleInput in(standard_input, out);
  webpages::WebPageList list;
  const auto seed = [&list](std::int32_t count) {
    const char* const path = webpages::PAGE_FILE_NAME;
    if (const auto failure = webpages::load(list, count, path)) {
      webpages::reportLoadFailure(std::cerr, *failure, path);
    }
  };
  return webpages::runSession(in, out, list, seed, std::cerr);
}
