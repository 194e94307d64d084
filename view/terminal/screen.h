// The viewer's screen: cols x rows cells of one Shift-JIS byte and one
// attribute byte each, plus the cursor.
//
// Every service writes here; the renderer alone puts the cells on the
// terminal. An attribute holds a foreground colour in bits 0-2 and a
// background colour in bits 4-6 (make_attr), so kNormalAttr, 0x07, is light
// grey on black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvt {

// The terminal's eight colours, numbered as it numbers them.
enum class Colour : uint8_t { kBlack, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite };

// The attribute of a cell drawn in fg on bg.
constexpr uint8_t make_attr(Colour fg, Colour bg) {
  return static_cast<uint8_t>(static_cast<unsigned>(fg) | static_cast<unsigned>(bg) << 4);
}

constexpr uint8_t kNormalAttr = make_attr(Colour::kWhite, Colour::kBlack);

// The cell bytes that stand in for a lead byte whose trail byte did not fit
// on the row, and for a trail byte whose lead byte was shifted out at the left.
constexpr unsigned char kRightCut = 0x1E;
constexpr unsigned char kLeftCut = 0x1F;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kNormalAttr;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  // A blank screen of cols x rows cells (both at least 1).
  Screen(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }

  // Cell (x, y); both must lie on the screen.
  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
  // Writes cell (x, y); positions off the screen are ignored.
  void put(int x, int y, Cell c);
  // Blanks every cell in attribute 7.
  void clear();
  // Moves rows top..bottom (inclusive) up by n rows (n > 0) or down by -n
  // rows (n < 0); the rows that come free are blanked in attribute 7.
  void scroll(int top, int bottom, int n);

  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Places the cursor; it may stand off the screen (the renderer hides it then).
  void set_cursor(int x, int y) {
    cursor_x_ = x;
    cursor_y_ = y;
  }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

 private:
  size_t index(int x, int y) const { return static_cast<size_t>(y) * cols_ + x; }

  int cols_;
  int rows_;
  std::vector<Cell> cells_;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  bool cursor_visible_ = true;
};

}  // namespace kvt
