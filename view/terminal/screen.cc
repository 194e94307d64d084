/*
 * Keeps the cells row after row in one vector, so that scrolling copies one contiguous range and
 * blanks the rows that come free.
 */
#include "view/terminal/screen.h"

#include <algorithm>

namespace kvt {

Screen::Screen(int cols, int rows)
    : cols_(std::max(cols, 1)),
      rows_(std::max(rows, 1)),
      cells_(static_cast<size_t>(cols_) * rows_) {}

void Screen::put(int x, int y, Cell c) {
  if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return;
  cells_[index(x, y)] = c;
}

void Screen::clear() { std::fill(cells_.begin(), cells_.end(), Cell{}); }

void Screen::scroll(int top, int bottom, int n) {
  top = std::max(top, 0);
  bottom = std::min(bottom, rows_ - 1);
  if (top > bottom || n == 0) return;
  const int height = bottom - top + 1;
  // A shift beyond the region is cut to its height, which blanks all of it.
  const int moved = std::min(n > 0 ? n : -n, height);
  auto row = [this](int y) { return cells_.begin() + static_cast<std::ptrdiff_t>(index(0, y)); };
  if (n > 0) {
    std::copy(row(top + moved), row(bottom + 1), row(top));
    std::fill(row(bottom + 1 - moved), row(bottom + 1), Cell{});
  } else {
    // Copies from the end, as source and target overlap: moving rows 0..2 down by 1 copies row 1
    // to 2 before row 0 overwrites 1.
    std::copy_backward(row(top), row(bottom + 1 - moved), row(bottom + 1));
    std::fill(row(top), row(top + moved), Cell{});
  }
}

}  // namespace kvt
