// The code points that the visible form shows as \ooo, by the Unicode
// Character Database. The table is generated (scripts/make_unicode_table);
// a build needs no copy of the database.
#ifndef WEBPAGES_CONSOLE_UNICODE_TABLE_H_
#define WEBPAGES_CONSOLE_UNICODE_TABLE_H_

#include <cstddef>
#include <cstdint>

namespace webpages {

// How the visible form treats a code point.
enum class CodeKind : std::uint8_t {
  NONE,    // shown as it is: in no range of the table
  ALWAYS,  // shown as \ooo wherever it stands: general category Cc, Cf, Zl,
           // Zp or Cn (so every noncharacter), or Default_Ignorable_Code_Point
  BLANK,   // shown as \ooo at either end of a URL: general category Zs
  MARK,    // shown as \ooo at a URL's start, where it would join the text
           // before it: general category Mn, Mc or Me
};

// The code points first to last, all of one kind.
struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
  CodeKind kind;
};

// The version of Unicode the table was generated from ("MAJOR.MINOR.UPDATE"),
// the one place that names it.
extern const char UNICODE_VERSION[];

// The ranges of the kinds other than NONE, in order, none overlapping.
extern const CodeRange CODE_RANGES[];
extern const std::size_t CODE_RANGE_COUNT;

}  // namespace webpages

#endif  // WEBPAGES_CONSOLE_UNICODE_TABLE_H_
