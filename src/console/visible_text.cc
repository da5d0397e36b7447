#include "console/visible_text.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>

namespace webpages {

namespace {

// One character of a text, as the visible form treats it.
struct Piece {
  std::size_t length;  // its bytes
  bool escaped;        // shown as \ooo, byte by byte
  int columns;         // on a terminal, when shown as it is
};

// A UTF-8 character of a text.
struct Utf8Char {
  std::size_t length;  // its bytes; 0 when the bytes there form none
  char32_t code;
};

// The UTF-8 character that starts at text[at].
Utf8Char utf8At(std::string_view text, std::size_t at) {
  static constexpr unsigned char LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const int length = utf8SequenceLength(bytes[0]);
  if (length == 0 || static_cast<std::size_t>(length) > text.size() - at) return {0, 0};
  char32_t code = bytes[0] & LEAD_BITS[length];
  for (int i = 1; i < length; ++i) {
    if (!utf8Continues(bytes[0], i, bytes[i])) return {0, 0};
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  return {static_cast<std::size_t>(length), code};
}

// The characters that a terminal may draw as nothing, or that reorder the
// text around them.
bool hidesOrReorders(char32_t code) {
  return (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// The columns of a valid character that is no control.
int widthOf(char32_t code) {
  if (code < 0x80) return 1;
  const int width = wcwidth(static_cast<wchar_t>(code));
  return width < 0 ? 1 : width;
}

Piece pieceAt(std::string_view text, std::size_t at, Charset charset) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  // A blank at either end would not be seen.
  if (bytes[0] == ' ' && (at == 0 || at + 1 == text.size())) return {1, true, 4};
  if (charset == Charset::SINGLE_BYTE || bytes[0] < 0x80) {
    const bool escaped = isControl(bytes[0]);
    return {1, escaped, escaped ? 4 : 1};
  }
  const Utf8Char character = utf8At(text, at);
  if (character.length == 0) return {1, true, 4};
  const bool escaped = isControl(character.code) || hidesOrReorders(character.code);
  return {character.length, escaped,
          escaped ? 4 * static_cast<int>(character.length) : widthOf(character.code)};
}

// Whether every byte of `text` is printable ASCII, with no blank at either
// end: most URLs are, and then each byte shows as it is. A loop the
// compiler can run many bytes at a time, for Tab over 100,000 URLs.
bool plainAscii(std::string_view text) {
  unsigned char outside = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    outside |= static_cast<unsigned char>(byte < 0x20 || byte >= 0x7F);
  }
  return outside == 0 && (text.empty() || (text.front() != ' ' && text.back() != ' '));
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

int utf8SequenceLength(int lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool utf8Continues(int lead, int index, int byte) {
  int low = 0x80;
  int high = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

std::size_t columnsOf(std::string_view text, Charset charset) {
  if (charset == Charset::SINGLE_BYTE) return text.size();
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char character = utf8At(text, at);
    const bool counts_one = character.length == 0 || isControl(character.code);
    columns += counts_one ? 1 : static_cast<std::size_t>(widthOf(character.code));
    at += character.length == 0 ? 1 : character.length;
  }
  return columns;
}

bool needsEscape(std::string_view text, Charset charset) {
  if (plainAscii(text)) return text.find('\\') != std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset);
    if (piece.escaped || text[at] == '\\') return true;
    at += piece.length;
  }
  return false;
}

bool showsAsIs(std::string_view text, Charset charset) {
  if (plainAscii(text)) return true;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset);
    if (piece.escaped) return false;
    at += piece.length;
  }
  return true;
}

void appendVisible(std::string& out, std::string_view text, Charset charset) {
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset);
    if (text[at] == '\\') {
      out.append("\\\\");
    } else if (piece.escaped) {
      for (std::size_t i = 0; i < piece.length; ++i) {
        appendOctal(out, static_cast<unsigned char>(text[at + i]));
      }
    } else {
      out.append(text, at, piece.length);
    }
    at += piece.length;
  }
}

std::size_t visibleColumns(std::string_view text, Charset charset) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset);
    columns += text[at] == '\\' ? 2 : static_cast<std::size_t>(piece.columns);
    at += piece.length;
  }
  return columns;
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
