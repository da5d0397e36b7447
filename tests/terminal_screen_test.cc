// The screen the terminal tests read, on bytes whose screen is known.
#include "terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_harness.h"

namespace webpages::testing {
namespace {

TEST(TerminalScreenTest, RowsCursorAndScrollback) {
  Screen screen(3, 10);
  // Four lines on three rows, the second wrapped, then a carriage return
  // and a line end that moves nothing on: the first scrolls off.
  const std::string bytes =
      "one\r\n0123456789ab\r\n\xe4\xb8\xad"
      "x";
  screen.write(bytes.data(), bytes.size());
  EXPECT_EQ(screen.scrollback(), std::vector<std::string>{"one"});
  EXPECT_EQ(screen.allRows(), (std::vector<std::string>{"0123456789", "ab", "\xe4\xb8\xadx"}));
  EXPECT_EQ(screen.cursor(), (Cursor{2, 3}));  // the wide character takes two columns
  EXPECT_EQ(screen.transcript(),
            (std::vector<std::string>{"one", "0123456789", "ab", "\xe4\xb8\xadx"}));
  EXPECT_EQ(screen.line(1, 8), "89");
  // A raw control acts and leaves nothing: the screen erased.
  screen.write("\x1b[2J", 4);
  EXPECT_EQ(screen.allRows(), (std::vector<std::string>{"", "", ""}));
}

TEST(TerminalScreenTest, RowsOfAText) {
  EXPECT_EQ(rowsOf("ab\ncdefg \n", 3), (std::vector<std::string>{"ab", "cde", "fg", ""}));
  // From column 2 a row holds one more character; at the last column a
  // row is full, and the next character starts a new one.
  EXPECT_EQ(rowsOf("xyz", 3, 2), (std::vector<std::string>{"x", "yz"}));
  EXPECT_EQ(rowsOf("abc", 3), (std::vector<std::string>{"abc"}));
}

}  // namespace
}  // namespace webpages::testing
