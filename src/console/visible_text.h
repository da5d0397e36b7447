// Stored or given text shown where a terminal may read it: no byte that a
// terminal acts on reaches it raw.
#ifndef WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
#define WEBPAGES_CONSOLE_VISIBLE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace webpages {

// The character set of the locale, which decides what the C1 controls are.
enum class Charset {
  SINGLE_BYTE,  // the C1 controls are the bytes 0x80 to 0x9F
  UTF8,         // the C1 controls are the characters U+0080 to U+009F
};

// The character set of the current LC_CTYPE locale.
Charset localeCharset();

// The columns that `text`, holding no line end, takes on a terminal: one
// per byte in a single-byte charset, one per character (counted at its
// first byte) in UTF-8.
std::size_t columnsOf(std::string_view text, Charset charset);

// Whether `text` holds a byte that appendVisible() would change.
bool needsEscape(std::string_view text, Charset charset);

// Appends `text` to `out` with each byte of a control character (C0, DEL
// and C1) written as a backslash and three octal digits, and each backslash
// as two, so that the shown text is visible, one line, and tells its bytes
// apart: ESC shows as \033, U+009B in UTF-8 as \302\233. Other bytes, those
// of invalid UTF-8 included, are appended as they are.
void appendVisible(std::string& out, std::string_view text, Charset charset);

// `name` between single quotes, visible as appendVisible() shows it, with
// each single quote in it written as \': 'URLs', 'it\'s', 'a\012b'.
std::string quoted(std::string_view name, Charset charset);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
