/*
 * Copies each page's URL into a vector of strings, in forEach's order.
 */
#include "store_helpers.h"

namespace webpages::testing {

std::vector<std::string> urlsOf(const WebPageList& list) {
  std::vector<std::string> urls;
  list.forEach([&urls](const WebPage& page) { urls.emplace_back(page.url()); });
  return urls;
}

}  // namespace webpages::testing
