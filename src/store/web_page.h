// One web page: its URL text, exactly as it arrived.
#ifndef WEBPAGES_STORE_WEB_PAGE_H_
#define WEBPAGES_STORE_WEB_PAGE_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace webpages {

// A page record: a view of its URL text. It does not own the text: the page
// list's arena owns the text of a stored page, and whoever builds any other
// page keeps its text alive while the page is used. Any byte string counts
// as a URL, the empty one included.
class WebPage {
 public:
  explicit WebPage(std::string_view url) : url_(url) {}

  std::string_view url() const { return url_; }

  // True exactly when both URLs are equal byte for byte.
  bool operator==(const WebPage& other) const { return url_ == other.url_; }

  // Orders pages by their URL bytes compared as unsigned values; a URL that
  // is a prefix of another comes first.
  bool operator<(const WebPage& other) const { return url_ < other.url_; }

  // Writes the URL and then "\n" to `out`, any type with
  // write(std::string_view).
  template <typename Writer>
  void print(Writer& out) const {
    out.write(url_);
    out.write("\n");
  }

 private:
  std::string_view url_;
};

// Returns the URL text held in the first `length` bytes of `buffer`: the
// bytes before the first NUL, or all of them when there is none.
inline std::string_view urlText(const char* buffer, std::size_t length) {
  const void* nul = std::memchr(buffer, '\0', length);
  return std::string_view(
      buffer, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : length);
}

}  // namespace webpages

#endif  // WEBPAGES_STORE_WEB_PAGE_H_
