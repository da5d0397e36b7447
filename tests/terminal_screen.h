// A terminal's screen, as a person sees it: the bytes a program writes
// fed to a terminal emulator (libvterm), read back as rows of text, the
// cursor, and the lines scrolled off the top.
#ifndef WEBPAGES_TESTS_TERMINAL_SCREEN_H_
#define WEBPAGES_TESTS_TERMINAL_SCREEN_H_

#include <vterm.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace webpages::testing {

// Where the cursor stands: rows and columns counted from 0 at the top left.
struct Cursor {
  int row = 0;
  int column = 0;
  bool operator==(const Cursor& other) const { return row == other.row && column == other.column; }
  bool operator!=(const Cursor& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
  return out << "row " << cursor.row << ", column " << cursor.column;
}

// `text` without the blanks at its end, which a screen row cannot tell
// from cells never written.
inline std::string withoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class Screen {
 public:
  // REQUIRES: rows > 0 and columns > 0.
  Screen(int rows, int columns) : terminal_(vterm_new(rows, columns)) {
    assert(rows > 0 && columns > 0);
    vterm_set_utf8(terminal_.get(), 1);
    // What the terminal would answer (to ESC [6n, say) goes nowhere: a
    // program that asks has already failed the tests of the bytes.
    vterm_output_set_callback(
        terminal_.get(), [](const char*, std::size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(terminal_.get());
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr,           nullptr,
                                                   nullptr, nullptr, &Screen::pushLine, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }

  // Acts on `bytes` as the terminal does.
  void write(const char* bytes, std::size_t size) {
    vterm_input_write(terminal_.get(), bytes, size);
  }

  // Gives the screen a new size. libvterm keeps each row as it was, cut
  // or padded, and rewraps nothing, unlike most terminals.
  // REQUIRES: rows > 0 and columns > 0.
  void resize(int rows, int columns) {
    assert(rows > 0 && columns > 0);
    vterm_set_size(terminal_.get(), rows, columns);
  }

  int rows() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(terminal_.get(), &rows, &columns);
    return rows;
  }

  int columns() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(terminal_.get(), &rows, &columns);
    return columns;
  }

  // Row `number`, counted from 0 at the top, in UTF-8, without trailing
  // blanks, from column `from` on. A character two columns wide stands
  // once, in its first column.
  // REQUIRES: 0 <= number < rows().
  std::string row(int number, int from = 0) const {
    assert(number >= 0 && number < rows());
    Cells cells;
    for (int column = 0; column < columns(); ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{number, column}, &cell);
      cells.push_back(cellText(cell));
    }
    return textOf(cells, from);
  }

  // The lines the screen has shown, counted from the first scrolled off:
  // those scrolled off the top, then the rows on the screen.
  std::size_t lines() const { return scrollback_.size() + static_cast<std::size_t>(rows()); }

  // Line `index` of lines(), as row() gives it.
  // REQUIRES: index < lines().
  std::string line(std::size_t index, int from = 0) const {
    assert(index < lines());
    if (index < scrollback_.size()) return textOf(scrollback_[index], from);
    return row(static_cast<int>(index - scrollback_.size()), from);
  }

  // The line of lines() that the cursor stands on.
  std::size_t cursorLine() const {
    return scrollback_.size() + static_cast<std::size_t>(cursor().row);
  }

  // The last line of lines() that shows anything, or the cursor's if
  // it is below it.
  std::size_t lastLine() const {
    std::size_t last = lines() - 1;
    while (last > cursorLine() && line(last).empty()) --last;
    return last;
  }

  // Every row of the screen, top to bottom.
  std::vector<std::string> allRows() const {
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(rows()));
    for (int number = 0; number < rows(); ++number) all.push_back(row(number));
    return all;
  }

  // Whether the cell at `at` has been written, a blank included, since
  // it was last erased.
  bool written(Cursor at) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{at.row, at.column}, &cell);
    return cell.chars[0] != 0;
  }

  Cursor cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_.get()), &position);
    return Cursor{position.row, position.col};
  }

  // Every line the screen has shown, as line() gives it, up to lastLine():
  // a session as the person at the terminal read it.
  std::vector<std::string> transcript() const {
    std::vector<std::string> all;
    for (std::size_t index = 0; index <= lastLine(); ++index) all.push_back(line(index));
    return all;
  }

  // The lines scrolled off the top, oldest first, as row() gives them.
  std::vector<std::string> scrollback() const {
    std::vector<std::string> all;
    for (const Cells& cells : scrollback_) all.push_back(textOf(cells, 0));
    return all;
  }

  // The screen as a person reads it, for a failure message: each row
  // between bars, the cursor's marked.
  std::string picture() const {
    std::string text;
    const Cursor at = cursor();
    for (int number = 0; number < rows(); ++number) {
      text += (number == at.row ? ">|" : " |") + row(number) + "|\n";
    }
    text += "cursor at row " + std::to_string(at.row) + ", column " + std::to_string(at.column) +
            "; " + std::to_string(scrollback_.size()) + " lines scrolled off\n";
    return text;
  }

 private:
  struct Free {
    void operator()(VTerm* terminal) const { vterm_free(terminal); }
  };

  // A row's cells, each as the text it shows; the second column of a
  // wide character shows none.
  using Cells = std::vector<std::string>;

  // What `cell` shows: the right half of a wide character shows nothing
  // of its own, a cell never written a blank.
  static std::string cellText(const VTermScreenCell& cell) {
    if (cell.chars[0] == UINT32_MAX) return std::string();
    if (cell.chars[0] == 0) return std::string(" ");
    std::string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      appendUtf8(cell.chars[i], text);
    }
    return text;
  }

  static std::string textOf(const Cells& cells, int from) {
    std::string text;
    for (auto column = static_cast<std::size_t>(from); column < cells.size(); ++column) {
      text += cells[column];
    }
    return withoutTrailingBlanks(text);
  }

  static void appendUtf8(std::uint32_t c, std::string& text) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xc0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xe0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      text += static_cast<char>(0xf0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
  }

  static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
    Cells line;
    int wide_left = 0;  // columns still covered by a wide character
    for (int column = 0; column < columns; ++column) {
      if (wide_left > 0) {
        --wide_left;
        line.emplace_back();
        continue;
      }
      line.push_back(cellText(cells[column]));
      wide_left = cells[column].width - 1;
    }
    static_cast<Screen*>(user)->scrollback_.push_back(std::move(line));
    return 1;
  }

  std::unique_ptr<VTerm, Free> terminal_;
  VTermScreen* screen_ = nullptr;
  std::vector<Cells> scrollback_;
};

}  // namespace webpages::testing

#endif  // WEBPAGES_TESTS_TERMINAL_SCREEN_H_
