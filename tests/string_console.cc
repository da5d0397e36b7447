/*
 * Builds the texts that tests expect from the menu, and runs the real console code over strings to
 * get the actual ones. runMenuOn() drives the menu alone over the caller's list; runSessionOn()
 * wires up in-memory streams and a fresh list, then hands them to runSession() for the whole
 * sequence.
 */
#include "string_console.h"

#include <sstream>

#include "console/count_prompt.h"
#include "console/menu.h"
#include "console/session.h"
#include "store/page_file.h"

namespace webpages::testing {

std::string positionAnswer(std::int32_t position) {
  return " is in position " + std::to_string(position) + " of array.\n";
}

std::string totalLine(std::size_t pages) {
  return "\n Total:  " + std::to_string(pages) + " pages \n";
}

// An empty list still gets both leading line ends and the total: "\n\n\n Total:  0 pages \n".
std::string listing(const std::vector<std::string>& urls) {
  std::string text = "\n\n";
  for (const std::string& url : urls) text += url + "\n";
  return text + totalLine(urls.size());
}

std::string pass(bool takes_url) { return MENU_PROMPT + (takes_url ? URL_PROMPT_TEXT : "") + "\n"; }

std::string runMenuOn(const std::string& input, WebPageList& list, std::size_t chunk) {
  StringConsole console(input, chunk);
  runMenu(console.in(), console.out(), list);
  return console.written();
}

int runSession(ConsoleInput& in, ConsoleOutput& out, WebPageList& list,
               const std::string& page_file, std::ostream& err, bool* seed_out_of_memory) {
  const std::optional<std::int32_t> count = promptPageCount(in, out);
  // Without a count, seeding and menu are both skipped, `*seed_out_of_memory` keeps the caller's
  // value, and only endSession() decides the status.
  if (count) {
    PageFileReader reader(*count);
    reader.feed(page_file, list);
    reader.finish(list);
    // Read after finish(), so that it covers both seeding calls.
    if (seed_out_of_memory != nullptr) *seed_out_of_memory = reader.outOfMemory();
    runMenu(in, out, list);
  }
  return endSession(in, out, err, true);
}

SessionResult runSessionOn(const std::string& input, const std::string& page_file,
                           std::size_t output_room, std::size_t chunk) {
  SessionResult result;
  ChunkedStringBuf in_buffer(input, chunk);
  StringSink out_buffer(output_room);
  ConsoleOutput out(out_buffer);
  ConsoleInput in(in_buffer, out);
  WebPageList list;
  std::ostringstream err;
  result.status = runSession(in, out, list, page_file, err, &result.seed_out_of_memory);
  // Nothing is flushed here, unlike in StringConsole::written(): this takes just what the session
  // has already passed to the sink.
  result.out = std::move(out_buffer.text);
  return result;
}

}  // namespace webpages::testing
