// Fixed limits of the program. Each is defined here once.
#ifndef WEBPAGES_STORE_LIMITS_H_
#define WEBPAGES_STORE_LIMITS_H_

#include <cstddef>
#include <cstdint>

namespace webpages {

// Capacity of the page list and the largest page count accepted at start-up.
constexpr std::int32_t MAX_PAGES = 100000;

// The buffer that a typed URL is read into: room for the longest URL.
constexpr std::size_t URL_BUFFER_SIZE = 1000;

// A URL has at most this many bytes, whether typed or read from the page
// file; URLs are not terminated anywhere.
constexpr std::size_t MAX_URL_LENGTH = URL_BUFFER_SIZE - 1;

}  // namespace webpages

#endif  // WEBPAGES_STORE_LIMITS_H_
