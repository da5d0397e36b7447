#include "console/session.h"

#include <cstring>
#include <ostream>

#include "console/count_prompt.h"
#include "console/menu.h"

namespace webpages {

int runSession(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
               const std::function<void(std::int32_t)>& seed, std::ostream& err) {
  if (const std::optional<std::int32_t> count = promptPageCount(in, out)) {
    seed(*count);
    runMenu(in, out, list);
  }
  out.flush();
  if (!out.failed()) return 0;
  err << "webpages: write error: " << std::strerror(out.error()) << '\n';
  return 1;
}

}  // namespace webpages
