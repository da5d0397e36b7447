#include "terminal/completion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console_input.h"

namespace webpages {

namespace {

// A copy of `lead` then `text`, NUL-terminated, made with malloc().
char* joined(std::string_view lead, std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(lead.size() + text.size() + 1));
  if (copy == nullptr) return nullptr;
  lead.copy(copy, lead.size());
  text.copy(copy + lead.size(), text.size());
  copy[lead.size() + text.size()] = '\0';
  return copy;
}

void freeMatches(char** matches, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) std::free(matches[i]);
  std::free(static_cast<void*>(matches));
}

// The URLs that completionMatches() offers, sorted and distinct. The views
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

char** completionMatches(const WebPageList& list, std::string_view lead, std::string_view prefix,
                         Charset charset) {
  std::vector<std::string_view> urls;
  try {
    urls = urlsStartingWith(list, prefix, charset);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (urls.empty()) return nullptr;
  // Sorted, the first and the last share what all share.
  const std::string_view first = urls.front();
  const std::string_view last = urls.back();
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(first.begin(), first.end(), last.begin(), last.end()).first - first.begin());
  const std::size_t count = urls.size() == 1 ? 1 : urls.size() + 1;
  auto** matches = static_cast<char**>(std::malloc((count + 1) * sizeof(char*)));
  if (matches == nullptr) return nullptr;
  std::size_t made = 0;
  const auto add = [&](std::string_view text) {
    char* const match = joined(lead, text);
    if (match != nullptr) matches[made++] = match;
    return match != nullptr;
  };
  const bool all_made = (urls.size() == 1 || add(first.substr(0, common))) &&
                        std::all_of(urls.begin(), urls.end(), add);
  if (!all_made) {
    freeMatches(matches, made);
    return nullptr;
  }
  matches[count] = nullptr;
  return matches;
}

}  // namespace webpages
