// The program's speed tricks, which a benchmark build can turn off one by
// one, so that each shows what it gains on the work it is for.
#ifndef WEBPAGES_POSIX_SPEED_TRICK_H_
#define WEBPAGES_POSIX_SPEED_TRICK_H_

#if WEBPAGES_TRICK_SWITCHES
#include <cstdlib>
#endif

namespace webpages {

enum class Trick : unsigned {
  COMMAND_RUNS,      // the menu takes runs of i, or of m and w, read ahead
  SEARCH_PREFETCH,   // a group of searches fetches its cells, then texts, ahead
  LISTING_PREFETCH,  // a listing after a sort fetches texts a few pages ahead
  COMMON_PREFIX,     // the radix sort goes past bytes a whole group shares
  LARGE_PAGES,       // the arena's later blocks are asked for in large pages
  DEFERRED_INDEX,    // seeded pages are indexed at the first search, not as read
  WIDE_HASH,         // a group of URLs is hashed eight at a time, with AVX-512
  LINE_FEED_MASKS,   // the page file's line ends are found 64 bytes at a time
};

#if WEBPAGES_TRICK_SWITCHES
// A benchmark build's switch: the environment variable
// WEBPAGES_TRICKS_OFF names the tricks turned off, as a list of their
// numbers in Trick (such as "0,3"). Read once, at the first question.
inline bool trickOn(Trick trick) {
  static const unsigned off = [] {
    unsigned bits = 0;
    const char* list = std::getenv("WEBPAGES_TRICKS_OFF");
    for (; list != nullptr && *list != '\0'; ++list) {
      if (*list >= '0' && *list <= '9') bits |= 1u << (*list - '0');
    }
    return bits;
  }();
  return (off & (1u << static_cast<unsigned>(trick))) == 0;
}
#else
// Every trick is on in every build but a benchmark's.
constexpr bool trickOn(Trick /*trick*/) { return true; }
#endif

}  // namespace webpages

#endif  // WEBPAGES_POSIX_SPEED_TRICK_H_
