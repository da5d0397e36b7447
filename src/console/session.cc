#include "console/session.h"

#include "console/count_prompt.h"
#include "console/menu.h"
#include "console/messages.h"

namespace webpages {

int runSession(ConsoleInput& in, ConsoleOutput& out, WebPageList& list, const Seed& seed,
               std::ostream& err, const std::optional<TerminalDisplay>& terminal, bool explain) {
  const std::optional<std::int32_t> count = promptPageCount(in, out, explain ? &err : nullptr);
  bool seeded = true;
  if (count && !out.failed()) {
    seeded = seed(*count);
    runMenu(in, out, list, terminal);
  }
  out.flush();
  if (out.failed()) {
    reportError(err, "write error", out.error());
    return 1;
  }
  if (in.error() != 0) {
    reportError(err, "read error", in.error());
    return 1;
  }
  // As GNU tools do, a run that reported an error and went on fails.
  return seeded ? 0 : 1;
}

}  // namespace webpages
