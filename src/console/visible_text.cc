#include "console/visible_text.h"

#include <langinfo.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "console/unicode_table.h"

namespace webpages {

namespace {

// One character of a text, as the visible form treats it.
struct Piece {
  std::size_t length;  // its bytes
  bool escaped;        // shown as \ooo, byte by byte
  int columns;         // on a terminal, in the visible form
  int raw_columns;     // on a terminal, as it is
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

// The kind of `code` in the table of code points.
CodeKind kindOf(char32_t code) {
  const CodeRange* const end = CODE_RANGES + CODE_RANGE_COUNT;
  const CodeRange* const range = std::upper_bound(
      CODE_RANGES, end, code, [](char32_t c, const CodeRange& r) { return c < r.first; });
  if (range == CODE_RANGES) return CodeKind::NONE;
  const CodeRange& found = range[-1];
  return code <= found.last ? found.kind : CodeKind::NONE;
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Whether the locale prints `code`, a character that is no control, and
// gives it a width: a terminal that asks the C library (as tmux does) shows
// nothing for one it does not, whatever the table says.
bool localePrints(char32_t code) {
  if (code < 0x80) return true;
  const auto wide = static_cast<wchar_t>(code);
  return std::iswprint(static_cast<wint_t>(wide)) != 0 && wcwidth(wide) >= 0;
}

// The columns of a character that localePrints().
int widthOf(char32_t code) { return code < 0x80 ? 1 : wcwidth(static_cast<wchar_t>(code)); }

// Whether a character of kind `kind`, from `at` to `end` of a text of
// `size` bytes standing as `span`, shows as \ooo.
bool escapedAt(CodeKind kind, std::size_t at, std::size_t end, std::size_t size, Span span) {
  switch (kind) {
    case CodeKind::NONE:
      return false;
    case CodeKind::ALWAYS:
      return true;
    case CodeKind::BLANK:
      return span == Span::WHOLE && (at == 0 || end == size);
    case CodeKind::MARK:
      return span == Span::WHOLE && at == 0;
  }
  return true;
}

// More bytes than one character of a locale's charset takes: past it the
// bytes form none.
constexpr std::size_t LONGEST_CHARACTER = 16;

// No character of the C library's is this: it tells that none was given.
constexpr auto NO_CODE = static_cast<wchar_t>(-1);

// The character that the first `length` bytes of `bytes` leave held back
// in the converter's state, given by flushing it: true when it is one.
bool heldCharacter(const char* bytes, std::size_t length, wchar_t& code) {
  std::mbstate_t state{};
  for (std::size_t i = 0; i < length; ++i) {
    code = NO_CODE;
    const std::size_t got = std::mbrtowc(&code, bytes + i, 1, &state);
    if (got > 1 || code != NO_CODE) return false;
  }
  code = NO_CODE;
  return std::mbrtowc(&code, "", 1, &state) <= 1 && code != NO_CODE && code != 0;
}

// The character of the locale's charset that starts at text[at], decoded
// by the C library: its length, 0 when the bytes there form none. The
// bytes are given one at a time, from a state of its own: a charset whose
// converter holds a character back, to join it with a mark that may follow
// (TCVN5712-1, CP1255), has the next byte consumed before it gives the
// character, and gives it for that byte, or once the state is flushed at
// the text's end or before a byte that forms none; so no byte after the
// character is taken into it.
std::size_t localeCharAt(std::string_view text, std::size_t at, wchar_t& code) {
  std::mbstate_t state{};
  const char* const bytes = text.data() + at;
  const std::size_t longest = std::min(text.size() - at, LONGEST_CHARACTER);
  bool holding = false;  // the bytes so far form a character held back
  std::size_t taken = 0;
  for (; taken < longest; ++taken) {
    code = NO_CODE;
    const std::size_t got = std::mbrtowc(&code, bytes + taken, 1, &state);
    if (got == static_cast<std::size_t>(-1)) break;
    if (got == static_cast<std::size_t>(-2)) {
      holding = false;
      continue;
    }
    // A NUL alone is a character of one byte (given as 0); any other 0,
    // or a character given while the state holds the byte, ends the
    // character before this byte.
    if (got == 0 && taken == 0) return 1;
    if (code != NO_CODE) return got == 1 && std::mbsinit(&state) != 0 ? taken + 1 : taken;
    holding = true;
  }
  return holding && heldCharacter(bytes, taken, code) ? taken : 0;
}

Piece pieceAt(std::string_view text, std::size_t at, Charset charset, Span span) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (bytes[0] < 0x80) {
    // A blank at either end would not be seen.
    const bool escaped = isControl(bytes[0]) || (bytes[0] == ' ' && span == Span::WHOLE &&
                                                 (at == 0 || at + 1 == text.size()));
    return {1, escaped, escaped ? 4 : 1, 1};
  }
  char32_t code = 0;
  std::size_t length = 0;
  bool printable = true;
  if (charset == Charset::UTF8) {
    const Utf8Char character = utf8At(text, at);
    code = character.code;
    length = character.length;
    printable = !isControl(code) && localePrints(code);
  } else {
    wchar_t wide = 0;
    length = localeCharAt(text, at, wide);
    // glibc's wide characters are Unicode code points in every locale.
    code = static_cast<char32_t>(wide);
    printable = length > 0 && localePrints(code) && !isControl(code);
  }
  if (length == 0) return {1, true, 4, 1};
  const bool escaped = !printable || escapedAt(kindOf(code), at, at + length, text.size(), span);
  const int raw_columns = printable ? widthOf(code) : 1;
  return {length, escaped, escaped ? 4 * static_cast<int>(length) : raw_columns, raw_columns};
}

// Whether every byte of `text` is printable ASCII, with no blank at either
// end: most URLs are, and then each byte shows as it is. A loop the
// compiler can run many bytes at a time, for Tab over 100,000 URLs.
bool printableAscii(std::string_view text, Span span) {
  unsigned char outside = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    outside |= static_cast<unsigned char>(byte < 0x20 || byte >= 0x7F);
  }
  return outside == 0 &&
         (span == Span::PART || text.empty() || (text.front() != ' ' && text.back() != ' '));
}

void appendOctal(std::string& out, unsigned char c) {
  const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                         static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7))};
  out.append(digits, sizeof digits);
}

}  // namespace

Charset localeCharset() {
  const char* const codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? Charset::UTF8 : Charset::OTHER;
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

Sequence sequenceOf(std::string_view bytes, Charset charset) {
  assert(!bytes.empty());
  if (charset == Charset::UTF8) {
    const int lead = static_cast<unsigned char>(bytes[0]);
    const auto length = static_cast<std::size_t>(utf8SequenceLength(lead));
    if (length == 0 || bytes.size() > length) return Sequence::NONE;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      if (!utf8Continues(lead, static_cast<int>(i), static_cast<unsigned char>(bytes[i]))) {
        return Sequence::NONE;
      }
    }
    return bytes.size() == length ? Sequence::WHOLE : Sequence::BEGUN;
  }
  if (bytes.size() > LONGEST_CHARACTER) return Sequence::NONE;
  std::mbstate_t state{};
  wchar_t code = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t got = std::mbrtowc(&code, bytes.data() + i, 1, &state);
    if (got == static_cast<std::size_t>(-2)) {
      if (i + 1 == bytes.size()) return Sequence::BEGUN;
      continue;
    }
    // A character given, or held back, before the last byte: the bytes
    // form more than one.
    if (got == static_cast<std::size_t>(-1) || i + 1 < bytes.size()) return Sequence::NONE;
  }
  return Sequence::WHOLE;
}

std::size_t columnsOf(std::string_view text, Charset charset) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, Span::PART);
    columns += static_cast<std::size_t>(piece.raw_columns);
    at += piece.length;
  }
  return columns;
}

bool needsEscape(std::string_view text, Charset charset, Span span) {
  if (printableAscii(text, span)) return text.find('\\') != std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, span);
    if (piece.escaped || text[at] == '\\') return true;
    at += piece.length;
  }
  return false;
}

bool showsAsIs(std::string_view text, Charset charset, Span span) {
  if (printableAscii(text, span)) return true;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, span);
    if (piece.escaped) return false;
    at += piece.length;
  }
  return true;
}

void appendVisible(std::string& out, std::string_view text, Charset charset, Span span) {
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, span);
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

std::size_t visibleRows(std::string_view text, Charset charset, Span span, std::size_t width) {
  assert(width > 0);
  std::size_t rows = 1;
  std::size_t column = 0;
  // Puts `cells` characters of `each` columns on the rows.
  const auto put = [&](std::size_t cells, std::size_t each) {
    for (std::size_t i = 0; i < cells; ++i) {
      if (column > 0 && column + each > width) {
        ++rows;
        column = 0;
      }
      column += each;
    }
  };
  if (printableAscii(text, span)) {
    const std::size_t backslashes =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\\'));
    const std::size_t columns = text.size() + backslashes;
    return columns == 0 ? 1 : (columns + width - 1) / width;
  }
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, span);
    if (text[at] == '\\') {
      put(2, 1);
    } else if (piece.escaped) {
      put(4 * piece.length, 1);
    } else if (piece.columns > 0) {
      put(1, static_cast<std::size_t>(piece.columns));
    }
    at += piece.length;
  }
  return rows;
}

std::size_t visibleOffset(std::string_view text, std::size_t offset, Charset charset) {
  assert(offset <= text.size());
  std::size_t shown = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, Span::PART);
    if (at + piece.length > offset) break;
    shown += text[at] == '\\' ? 2 : piece.escaped ? 4 * piece.length : piece.length;
    at += piece.length;
  }
  return shown;
}

namespace {

// Calls `visit` with the offset of each character of `text` as
// characterStartBefore() reads them, first to last, until it returns
// false.
template <typename Visit>
void forEachCharacterStart(std::string_view text, Charset charset, Visit visit) {
  bool joinable = false;  // the piece before takes a mark that follows it
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at, charset, Span::PART);
    const bool joins = joinable && !piece.escaped && piece.raw_columns == 0;
    if (!joins && !visit(at)) return;
    joinable = !piece.escaped;
    at += piece.length;
  }
}

}  // namespace

std::size_t characterStartBefore(std::string_view text, std::size_t offset, Charset charset,
                                 std::size_t count) {
  assert(offset <= text.size());
  // Two passes, so that a long count over a long line costs no more than
  // reading it twice: the characters before `offset`, then the start of
  // the one `count` before it.
  std::size_t before = 0;
  forEachCharacterStart(text, charset, [&](std::size_t at) {
    if (at >= offset) return false;
    ++before;
    return true;
  });
  if (count >= before) return 0;
  std::size_t start = 0;
  std::size_t seen = 0;
  forEachCharacterStart(text, charset, [&](std::size_t at) {
    start = at;
    return ++seen <= before - count;
  });
  return start;
}

std::size_t characterEndAfter(std::string_view text, std::size_t offset, Charset charset,
                              std::size_t count) {
  assert(offset <= text.size());
  std::size_t end = text.size();
  std::size_t passed = 0;
  forEachCharacterStart(text, charset, [&](std::size_t at) {
    if (at <= offset || ++passed < count) return true;
    end = at;
    return false;
  });
  return end;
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
