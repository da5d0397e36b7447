// Stored or given text shown where a terminal may read it: no byte that a
// terminal acts on, and none that hides or reorders what is shown, reaches
// it raw.
#ifndef WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
#define WEBPAGES_CONSOLE_VISIBLE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace webpages {

// The character set of the locale, which decides what the C1 controls are
// and which bytes form characters.
enum class Charset {
  SINGLE_BYTE,  // each byte is a character; the C1 controls are 0x80 to 0x9F
  UTF8,         // the C1 controls are the characters U+0080 to U+009F
};

// The character set of the current LC_CTYPE locale.
Charset localeCharset();

// The length of the UTF-8 sequence that the byte `lead` begins, or 0 when
// no valid sequence begins with it.
int utf8SequenceLength(int lead);

// Whether `byte` may stand at place `index` (1 for the byte after the lead)
// of a valid UTF-8 sequence that `lead` begins: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool utf8Continues(int lead, int index, int byte);

// The columns that `text`, holding no line end, takes on a terminal: one
// per byte in a single-byte charset; in UTF-8, wcwidth() of each valid
// character (two for a wide one, one when the locale does not know it) and
// one for each byte that is not part of a valid character. Control bytes
// count as one column.
std::size_t columnsOf(std::string_view text, Charset charset);

// Whether `text` holds a byte that appendVisible() would change.
bool needsEscape(std::string_view text, Charset charset);

// Whether appendVisible() would show `text` with nothing written as \ooo:
// it may differ from `text` only in its backslashes, which a terminal shows
// as they are.
bool showsAsIs(std::string_view text, Charset charset);

// Appends `text` to `out` in its visible form: each backslash as two, and
// each byte of these as a backslash and three octal digits:
//  - a control character (C0, DEL and C1): ESC shows as \033, U+009B in
//    UTF-8 as \302\233;
//  - in UTF-8, a byte that is not part of a valid character (a lone \233,
//    an overlong \300\233), and the format and separator characters that
//    hide text or reorder it (U+200B to U+200F, U+2028, U+2029, U+202A to
//    U+202E, U+2066 to U+2069, U+FEFF);
//  - a blank as the first or the last byte, which would not be seen.
// So the shown text is visible, one line, and tells its bytes apart.
void appendVisible(std::string& out, std::string_view text, Charset charset);

// The columns that appendVisible()'s form of `text` takes on a terminal,
// as columnsOf() counts them; each \ooo takes four.
std::size_t visibleColumns(std::string_view text, Charset charset);

// `name` between single quotes, visible as appendVisible() shows it, with
// each single quote in it written as \': 'URLs', 'it\'s', 'a\012b'.
std::string quoted(std::string_view name, Charset charset);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
