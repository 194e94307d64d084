// A terminal for tests: what a stream of output bytes leaves on a screen.
//
// It understands what the renderer sends an ANSI terminal: cursor moves
// (ESC[row;colH, ESC[H), SGR attributes (0, 1, 4, 7, 30-37, 39, 40-47, 49),
// erase in display (ESC[2J) and to the end of the line (ESC[K), the cursor
// shown or hidden (ESC[?25h, ESC[?25l), the cursor's shape (ESC[n q), and
// UTF-8 text. A character that wcwidth() counts two columns wide (or that
// wide_too names) covers two columns; writing over half of one blanks its
// other half, as terminals do. A move beyond the screen stops at its edge.
// Anything else (another control, text that would wrap, a byte that does
// not decode) is a fault: feed() names the first and ignores the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvt {

class VtScreen {
 public:
  // A terminal of cols x rows columns, showing '~' everywhere: what it shows
  // before anyone drew on it. setlocale must have chosen a UTF-8 locale.
  VtScreen(int cols, int rows, std::u32string wide_too = {});

  // Interprets bytes after those fed before; returns "" or the first fault.
  std::string feed(std::string_view bytes);

  // Row y as text, each column's character once (the second column of a
  // wide one adds nothing).
  std::string row(int y) const;
  // The attribute the column was drawn in, as the screen model numbers it
  // (foreground | background << 4), or -1 when a colour was the terminal's
  // default or bold, underline or reverse was on.
  int attr(int x, int y) const;
  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  struct Column {
    std::string text = "~";  // empty: the right half of a wide character
    int attr = -1;
  };
  struct Pen {
    int fg = -1;
    int bg = -1;
    bool other = false;  // bold, underline or reverse
  };

  std::string escape(std::string_view params, char final);
  std::string sgr(std::string_view params);
  std::string text(char32_t c, std::string_view bytes);
  Column& at(int x, int y) {
    return columns_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)];
  }
  // Blanks what remains of a wide character that column x of row y cuts.
  void split(int x, int y);
  void erase(int x, int y);
  int pen_attr() const;

  int cols_;
  int rows_;
  std::u32string wide_too_;
  std::vector<Column> columns_;
  Pen pen_;
  int cursor_x_ = 0;  // cols_ after writing the last column
  int cursor_y_ = 0;
  bool cursor_visible_ = true;
  std::string fault_;
  std::string pending_;  // the start of a sequence or character cut by the end of a feed
};

}  // namespace kvt
