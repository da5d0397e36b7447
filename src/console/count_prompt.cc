#include "console/count_prompt.h"

#include "console/menu.h"
#include "console/messages.h"
#include "console/whole_number.h"
#include "store/limits.h"

namespace webpages {

std::optional<std::int32_t> promptPageCount(ConsoleInput& in, ConsoleOutput& out,
                                            std::ostream* reasons) {
  while (!out.failed()) {
    out.write("\n How many web pages do you want to initialize?  (max:  ");
    out.writeNumber(MAX_PAGES);
    out.write(" )  ");
    in.await(Awaiting::COUNT);
    const WholeNumber answer = readWholeNumber(in);
    switch (answer.kind) {
      case WholeNumber::Kind::NUMBER:
        if (answer.value >= 1 && answer.value <= MAX_PAGES) {
          // Output that failed while the answer was read ends the run
          // before seeding: nothing more is read.
          if (out.failed()) return std::nullopt;
          return answer.value;
        }
        break;
      case WholeNumber::Kind::OUT_OF_RANGE:
        break;
      case WholeNumber::Kind::NO_NUMBER:
        // Even when the input ends in the dropped line, the prompt comes
        // again first, as after any dropped answer.
        in.skipLine();
        break;
      case WholeNumber::Kind::END:
        writeEndOfInput(in, out);
        return std::nullopt;
    }
    if (reasons != nullptr) {
      // After what was written so far, before the prompt comes again.
      out.flush();
      reportCountWanted(*reasons, MAX_PAGES);
    }
  }
  return std::nullopt;
}

}  // namespace webpages
