// Fixed limits of the program. Each is defined here once.
#ifndef WEBPAGES_STORE_LIMITS_H_
#define WEBPAGES_STORE_LIMITS_H_

#include <cstddef>
#include <cstdint>

namespace webpages {

// Capacity of the page list and the largest page count accepted at start-up.
constexpr std::int32_t MAX_PAGES = 100000;

// Every buffer a URL passes through holds this many characters, its
// terminator included.
constexpr std::size_t URL_BUFFER_SIZE = 1000;

// The longest URL text a page can hold.
constexpr std::size_t MAX_URL_LENGTH = URL_BUFFER_SIZE - 1;

// The size of the page record in the program's original layout. Pages here
// keep only their text, so this is a documented figure, not an allocation
// size.
constexpr std::size_t WEB_PAGE_SIZE = 11020;

}  // namespace webpages

#endif  // WEBPAGES_STORE_LIMITS_H_
