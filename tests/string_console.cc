#include "string_console.h"

#include "console/menu.h"

namespace webpages::testing {

std::string positionAnswer(std::int32_t position) {
  return " is in position " + std::to_string(position) + " of array.\n";
}

std::string listing(const std::vector<std::string>& urls) {
  std::string text = "\n\n";
  for (const std::string& url : urls) text += url + "\n";
  return text + "\n Total:  " + std::to_string(urls.size()) + " pages \n";
}

std::string pass(bool takes_url) { return kMenuPrompt + (takes_url ? kUrlPrompt : "") + "\n"; }

std::string runMenuOn(const std::string& input, WebPageList& list) {
  StringConsole console(input);
  runMenu(console.in(), console.out(), list);
  return console.written();
}

std::vector<std::string> urlsOf(const WebPageList& list) {
  std::vector<std::string> urls;
  list.forEach([&urls](const WebPage& page) { urls.emplace_back(page.url()); });
  return urls;
}

}  // namespace webpages::testing
