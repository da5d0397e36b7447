// The program's speed tricks, which a benchmark build can turn off by name,
// so that each shows what it gains on the work it is for, and the tests
// can run with every one of them off.
#ifndef WEBPAGES_POSIX_SPEED_TRICK_H_
#define WEBPAGES_POSIX_SPEED_TRICK_H_

#include <cstddef>
#include <iterator>
#include <string_view>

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

struct TrickName {
  Trick trick;
  std::string_view name;
};

// Each trick's name, in the order of Trick: the names that
// WEBPAGES_TRICKS_OFF takes, and that bench/run reads from this table.
inline constexpr TrickName TRICK_NAMES[] = {
    {Trick::COMMAND_RUNS, "command-runs"},
    {Trick::SEARCH_PREFETCH, "search-prefetch"},
    {Trick::LISTING_PREFETCH, "listing-prefetch"},
    {Trick::COMMON_PREFIX, "common-prefix"},
    {Trick::LARGE_PAGES, "large-pages"},
    {Trick::DEFERRED_INDEX, "deferred-index"},
    {Trick::WIDE_HASH, "wide-hash"},
    {Trick::LINE_FEED_MASKS, "line-feed-masks"},
};

constexpr bool namedInOrder() {
  for (std::size_t i = 0; i < std::size(TRICK_NAMES); ++i) {
    if (static_cast<std::size_t>(TRICK_NAMES[i].trick) != i) return false;
  }
  return std::size(TRICK_NAMES) == static_cast<std::size_t>(Trick::LINE_FEED_MASKS) + 1;
}
static_assert(namedInOrder(), "TRICK_NAMES names every trick once, in the order of Trick");

// The tricks that `list` turns off, a bit for each (1 << Trick): a list of
// their names parted by commas, such as "command-runs,common-prefix", or
// "all". A name it does not know turns nothing off.
constexpr unsigned tricksOff(std::string_view list) {
  unsigned bits = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    for (const TrickName& trick : TRICK_NAMES) {
      if (name == trick.name || name == "all") bits |= 1U << static_cast<unsigned>(trick.trick);
    }
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return bits;
}

#if WEBPAGES_TRICK_SWITCHES
// A benchmark build's switch: the environment variable WEBPAGES_TRICKS_OFF
// names the tricks turned off (see tricksOff()). Read once, at the first
// question.
inline bool trickOn(Trick trick) {
  static const unsigned off = [] {
    const char* const list = std::getenv("WEBPAGES_TRICKS_OFF");
    return list != nullptr ? tricksOff(list) : 0;
  }();
  return (off & (1U << static_cast<unsigned>(trick))) == 0;
}
#else
// Every trick is on in every build but a benchmark's.
constexpr bool trickOn(Trick /*trick*/) { return true; }
#endif

}  // namespace webpages

#endif  // WEBPAGES_POSIX_SPEED_TRICK_H_
