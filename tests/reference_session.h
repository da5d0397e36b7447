// A plain, slow model of the whole program, for checking the real one: the
// same rules written the simplest way, over a vector of strings.
#ifndef WEBPAGES_TESTS_REFERENCE_SESSION_H_
#define WEBPAGES_TESTS_REFERENCE_SESSION_H_

#include <set>
#include <string>
#include <vector>

namespace webpages::testing {

struct ReferenceFaults {
  // Inserts from the menu, counted from 0, that find no memory.
  std::set<int> failing_inserts;
  // Seeding stops after this many pages, as when memory runs out; -1: never.
  int seed_limit = -1;
};

// The pages the page-file text `text` gives when `wanted` are asked for.
std::vector<std::string> referencePages(const std::string& text, int wanted);

// What the program writes on standard output for standard input `input`
// and page-file text `page_file`.
std::string referenceSession(const std::string& input, const std::string& page_file,
                             const ReferenceFaults& faults = {});

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_REFERENCE_SESSION_H_
