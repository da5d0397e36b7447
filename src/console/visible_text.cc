#include "console/visible_text.h"

#include <langinfo.h>

#include <cstring>

namespace webpages {

namespace {

// The bytes of the control character that starts at text[at], or 0 when
// none does.
std::size_t controlAt(std::string_view text, std::size_t at, Charset charset) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (charset == Charset::SINGLE_BYTE) return c >= 0x80 && c <= 0x9F ? 1 : 0;
  // U+0080 to U+009F are C2 80 to C2 9F.
  if (c == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

void appendOctal(std::string& out, unsigned char c) {
  const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                         static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7))};
  out.append(digits, sizeof digits);
}

}  // namespace

Charset localeCharset() {
  const char* const codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? Charset::UTF8
                                                                  : Charset::SINGLE_BYTE;
}

std::size_t columnsOf(std::string_view text, Charset charset) {
  if (charset == Charset::SINGLE_BYTE) return text.size();
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

bool needsEscape(std::string_view text, Charset charset) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' || controlAt(text, at, charset) != 0) return true;
  }
  return false;
}

void appendVisible(std::string& out, std::string_view text, Charset charset) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\\') {
      out.append("\\\\");
      ++at;
      continue;
    }
    const std::size_t control = controlAt(text, at, charset);
    if (control == 0) {
      out.push_back(text[at++]);
      continue;
    }
    for (const std::size_t end = at + control; at < end; ++at) {
      appendOctal(out, static_cast<unsigned char>(text[at]));
    }
  }
}

std::string quoted(std::string_view name, Charset charset) {
  std::string shown = "'";
  for (std::size_t start = 0;;) {
    const std::size_t quote = name.find('\'', start);
    appendVisible(shown, name.substr(start, quote - start), charset);
    if (quote == std::string_view::npos) break;
    shown.append("\\'");
    start = quote + 1;
  }
  shown.push_back('\'');
  return shown;
}

}  // namespace webpages
