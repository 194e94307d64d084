// Puts the screen model on the terminal, writing only what changed.
#pragma once

#include <string>
#include <vector>

#include "view/terminal/glyphs.h"
#include "view/terminal/screen.h"
#include "view/terminal/term_caps.h"

namespace kvt {

class Renderer {
 public:
  Renderer(const TermCaps& caps, GlyphTable* glyphs);

  // Appends to *out the bytes that bring a terminal of term_cols x term_rows,
  // which shows what the last update left there, to show screen. Cells
  // beyond the terminal's size are left out; a character cut by its right
  // edge shows as blanks, so nothing ever wraps.
  void update(const Screen& screen, int term_cols, int term_rows, std::string* out);
  // The terminal has lost what it showed (it was cleared or resized): the
  // next update clears it and draws every cell.
  void invalidate() { known_ = false; }

 private:
  void draw_row(const Screen& screen, int y, int limit, std::string* out);
  void set_attr(uint8_t attr, std::string* out);
  // The control string that moves the cursor to column x of row y (within
  // the screen shown).
  const std::string& move(int x, int y);

  const TermCaps& caps_;
  GlyphTable* glyphs_;
  bool known_ = false;
  int shown_cols_ = 0;
  int shown_rows_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, row by row
  std::vector<std::vector<Glyph>> shown_glyphs_;
  std::vector<std::vector<int>> shown_starts_;  // per row: the first cell of each cell's glyph
  int attr_ = -1;                               // the terminal's colours, -1 unknown
  int cursor_shown_ = -1;                       // -1 unknown, 0 hidden, 1 shown
  int cursor_x_ = -1;                           // where the terminal's cursor stands, -1 unknown
  int cursor_y_ = -1;
  std::string colours_[64];         // by foreground | background << 3, once expanded
  std::vector<std::string> moves_;  // by row * (columns + 2) + column, once expanded
  std::vector<Glyph> next_;
  std::string drawn_;  // the rows of an update, before the cursor is placed
  std::vector<int> new_start_;
};

}  // namespace kvt
