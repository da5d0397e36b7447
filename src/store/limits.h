// The limits of the page store, which the console's reading follows.
#ifndef WEBPAGES_STORE_LIMITS_H_
#define WEBPAGES_STORE_LIMITS_H_

#include <cstddef>
#include <cstdint>

namespace webpages {

// Capacity of the page list and the largest page count accepted at start-up.
constexpr std::int32_t MAX_PAGES = 100000;

// A URL has at most this many bytes, whether typed or read from the page
// file. URLs are counted, not terminated, so every buffer a URL passes
// through holds exactly this many.
constexpr std::size_t MAX_URL_LENGTH = 999;

}  // namespace webpages

#endif  // WEBPAGES_STORE_LIMITS_H_
