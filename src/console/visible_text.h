// Stored or given text shown where a terminal may read it: no byte that a
// terminal acts on, and none that hides or reorders what is shown, reaches
// it raw.
#ifndef WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
#define WEBPAGES_CONSOLE_VISIBLE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace webpages {

// The character set of the locale, which decides which bytes form which
// characters.
enum class Charset {
  UTF8,   // read by this file's own decoder, whatever the C library knows;
          // only what the locale prints shows as it is
  OTHER,  // read by the C library in the current LC_CTYPE locale (mbrtowc,
          // iswprint): in the C locale each byte from 0x80 up is none
};

// Where a text stands, which decides how its first and last characters
// show.
enum class Span {
  WHOLE,  // on its own, as a URL or a name: a blank at either end, and a
          // combining mark at the start, are shown as \ooo
  PART,   // inside a longer line that the person is typing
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

// How bytes, the start of a text, stand in a charset.
enum class Sequence {
  WHOLE,  // they form one character, whole
  BEGUN,  // they begin one, which needs more bytes
  NONE,   // no character begins so
};

// How `bytes` stand in `charset`, decoded as appendVisible() decodes them.
// REQUIRES: !bytes.empty()
Sequence sequenceOf(std::string_view bytes, Charset charset);

// The columns that `text`, holding no line end, takes on a terminal as it
// is: wcwidth() of each character (one when the locale does not know it,
// and one for a control character), one for each byte that forms none.
std::size_t columnsOf(std::string_view text, Charset charset);

// Whether `text` holds a byte that appendVisible() would change.
bool needsEscape(std::string_view text, Charset charset, Span span = Span::WHOLE);

// Whether appendVisible() would show `text` with nothing written as \ooo:
// it may differ from `text` only in its backslashes, which a terminal shows
// as they are.
bool showsAsIs(std::string_view text, Charset charset, Span span = Span::WHOLE);

// Appends `text` to `out` in its visible form: each backslash as two, and
// each byte of these as a backslash and three octal digits:
//  - a byte that forms no character of the charset (in UTF-8 a lone \233,
//    an overlong \300\233; in the C locale each byte from 0x80 up);
//  - a character that is not printable in the locale, or that it gives no
//    width (C0, DEL, C1: ESC shows as \033, U+009B in UTF-8 as \302\233;
//    a code point newer than the C library knows), as in UTF-8 too: a
//    terminal that asks the C library shows nothing of it;
//  - a code point that is unassigned, a noncharacter, a format or separator
//    character (general category Cc, Cf, Zl, Zp, Cn), or a default
//    ignorable one, variation selectors included: these hide text, or
//    reorder it, or make two texts look alike (see unicode_table.h);
//  - for Span::WHOLE, a blank (the ASCII one or any of category Zs) as the
//    first or the last character, and a combining mark as the first.
// Private-use characters show as they are. So the shown text is visible,
// one line, and tells its bytes apart.
void appendVisible(std::string& out, std::string_view text, Charset charset,
                   Span span = Span::WHOLE);

// The rows that appendVisible()'s form of `text` takes on a terminal
// `width` columns wide, wrapped as a terminal wraps: a character that does
// not fit in what is left of a row, such as a wide one in the last column,
// starts the next row. An empty text takes one row.
// REQUIRES: width > 0
std::size_t visibleRows(std::string_view text, Charset charset, Span span, std::size_t width);

// The offset in appendVisible()'s form of `text` (Span::PART) of the
// character that holds byte `offset` of `text`, or of the end when
// `offset` is text.size().
// REQUIRES: offset <= text.size()
std::size_t visibleOffset(std::string_view text, std::size_t offset, Charset charset);

// What the keys of a line being typed (Span::PART) move over and delete as
// one character: a character or byte that appendVisible() shows as \ooo
// stands alone, and one of no columns shown as it is, such as a combining
// mark, joins the one before it when that one is shown as it is too.
//
// The start of the `count`th character before byte `offset` of `text`
// (the one just before it for 1), or 0 when there are fewer.
// REQUIRES: offset <= text.size()
std::size_t characterStartBefore(std::string_view text, std::size_t offset, Charset charset,
                                 std::size_t count = 1);
// The end of the `count`th character from the one that holds byte `offset`
// of `text` (that one's end for 1), or text.size() when there are fewer.
// REQUIRES: offset <= text.size()
std::size_t characterEndAfter(std::string_view text, std::size_t offset, Charset charset,
                              std::size_t count = 1);

// `name` between single quotes, visible as appendVisible() shows it, with
// each single quote in it written as \': 'URLs', 'it\'s', 'a\012b'.
std::string quoted(std::string_view name, Charset charset);

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_VISIBLE_TEXT_H_
