#include "terminal/completion.h"

#include <algorithm>
#include <new>
#include <vector>

#include "console/console_input.h"

namespace webpages {

namespace {

// The URLs that completionsOf() offers, sorted and distinct. The views
// are valid until `list` next changes.
std::vector<std::string_view> urlsStartingWith(const WebPageList& list, std::string_view prefix,
                                               Charset charset) {
  std::vector<std::string_view> urls;
  // A URL that is empty or holds white space could never be read back as
  // one word, so it is never offered.
  list.forEach([&](const WebPage& page) {
    const std::string_view url = page.url();
    if (url.compare(0, prefix.size(), prefix) == 0 && !url.empty() &&
        std::none_of(url.begin(), url.end(),
                     [](char c) { return isWhiteSpace(static_cast<unsigned char>(c)); }) &&
        showsAsIs(url, charset)) {
      urls.push_back(url);
    }
  });
  std::sort(urls.begin(), urls.end());
  urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
  return urls;
}

}  // namespace

std::optional<std::size_t> urlWordStart(Awaiting awaiting, std::string_view line) {
  bool url_next = awaiting == Awaiting::URL;
  std::size_t at = 0;
  while (at < line.size()) {
    if (isWhiteSpace(static_cast<unsigned char>(line[at]))) {
      ++at;
    } else if (url_next) {
      const std::size_t word = at;
      while (at < line.size() && !isWhiteSpace(static_cast<unsigned char>(line[at]))) ++at;
      if (at == line.size()) return word;
      url_next = false;
    } else {
      url_next = takesUrl(static_cast<unsigned char>(line[at++]));
    }
  }
  if (url_next) return line.size();
  return std::nullopt;
}

Completions completionsOf(const WebPageList& list, std::string_view lead, std::string_view prefix,
                          Charset charset) {
  Completions completions;
  try {
    const std::vector<std::string_view> urls = urlsStartingWith(list, prefix, charset);
    if (urls.empty()) return completions;
    // Sorted, the first and the last share what all share.
    const std::string_view first = urls.front();
    const std::string_view last = urls.back();
    const auto common = static_cast<std::size_t>(
        std::mismatch(first.begin(), first.end(), last.begin(), last.end()).first - first.begin());
    completions.common.assign(lead).append(first.substr(0, common));
    completions.matches.reserve(urls.size());
    for (const std::string_view url : urls) {
      std::string& match = completions.matches.emplace_back();
      match.reserve(lead.size() + url.size());
      match.append(lead).append(url);
    }
  } catch (const std::bad_alloc&) {
    return Completions();
  }
  return completions;
}

}  // namespace webpages
