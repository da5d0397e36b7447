#include "console/count_prompt.h"

#include "console/whole_number.h"
#include "store/limits.h"

namespace webpages {

std::optional<std::int32_t> promptPageCount(ConsoleInput& in, ConsoleOutput& out) {
  while (!out.failed()) {
    out.write("\n How many web pages do you want to initialize?  (max:  ");
    out.writeNumber(MAX_PAGES);
    out.write(" )  ");
    const WholeNumber answer = readWholeNumber(in);
    switch (answer.kind) {
      case WholeNumber::Kind::kNumber:
        if (answer.value >= 1 && answer.value <= MAX_PAGES) return answer.value;
        break;
      case WholeNumber::Kind::kOutOfRange:
        break;
      case WholeNumber::Kind::kNoNumber:
        // Even when the input ends in the dropped line, the prompt comes
        // again first, as after any dropped answer.
        in.skipLine();
        break;
      case WholeNumber::Kind::kEnd:
        writeEndOfInput(in, out);
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace webpages
