// What the store's tests share: a writer into a string, and the URLs a
// list holds.
#ifndef WEBPAGES_TESTS_STORE_HELPERS_H_
#define WEBPAGES_TESTS_STORE_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "store/web_page_list.h"

namespace webpages::testing {

// Collects what is written, for WebPage::print.
struct StringWriter {
  std::string text;
  void write(std::string_view s) { text.append(s); }
};

// The URLs that `list` holds, in order.
std::vector<std::string> urlsOf(const WebPageList& list);

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_STORE_HELPERS_H_
