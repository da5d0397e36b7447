/*
 * Writes diagnostics to whatever stream the caller passes, keeping no state and not checking
 * whether the write succeeded. Reports that name a page file pass the name through quoted() first,
 * then hand the finished text to a reportError() overload, which adds the prefix and line end.
 */
#include "console/messages.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "store/page_file.h"

namespace webpages {

void reportError(std::ostream& err, std::string_view message) {
  err << PROGRAM_NAME << ": " << message << '\n';
}

void reportError(std::ostream& err, std::string_view what, int error) {
  err << PROGRAM_NAME << ": " << what << ": " << std::strerror(error) << '\n';
}

void reportUsageError(std::ostream& err, std::string_view message) {
  reportError(err, message);
  err << "Try '" << PROGRAM_NAME << " --help' for more information.\n";
}

void reportLoadFailure(std::ostream& err, const LoadFailure& failure, std::string_view path,
                       Charset charset) {
  const bool create = failure.step == LoadFailure::Step::CREATE;
  try {
    // The whole text is built before reportError() writes anything, so running out of memory here
    // leaves no partial line ahead of the shorter message below.
    reportError(err, (create ? "cannot create " : "cannot read ") + quoted(path, charset),
                failure.error);
  } catch (const std::bad_alloc&) {
    // Memory ran out, most often what is being reported: the name, which
    // takes memory to show, is left out.
    reportError(err, create ? "cannot create the page file" : "cannot read the page file",
                failure.error);
  }
}

void reportCountWanted(std::ostream& err, std::int32_t most) {
  // The lower bound is fixed and the upper is the caller's: `most` of 5 ends the line "from 1 to
  // 5".
  err << PROGRAM_NAME << ": the number of pages must be a whole number from 1 to " << most << '\n';
}

void reportCreated(std::ostream& err, std::string_view path, Charset charset) {
  // Building the name takes memory; a std::bad_alloc from it passes to the caller, with nothing
  // written.
  reportError(err, "created the empty page file " + quoted(path, charset));
}

}  // namespace webpages
