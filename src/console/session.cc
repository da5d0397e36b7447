#include "console/session.h"

#include "console/messages.h"

namespace webpages {

int endSession(const ConsoleInput& in, ConsoleOutput& out, std::ostream& err, bool seeded) {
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
