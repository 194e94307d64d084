#include "view/terminal/renderer.h"

#include <algorithm>

namespace kvt {

Renderer::Renderer(const TermCaps& caps, GlyphTable* glyphs) : caps_(caps), glyphs_(glyphs) {}

const std::string& Renderer::move(int x, int y) {
  // Like the colours, each place is expanded once; x may stand just behind
  // the row (behind a glyph in its last cells).
  const size_t at =
      static_cast<size_t>(y) * static_cast<size_t>(shown_cols_ + 2) + static_cast<size_t>(x);
  if (at >= moves_.size()) moves_.resize(at + 1);
  if (moves_[at].empty()) moves_[at] = caps_.move(x, y);
  return moves_[at];
}

void Renderer::set_attr(uint8_t attr, std::string* out) {
  if (attr_ == attr) return;
  // Expanding a terminfo string costs more than the rest of a cell: each
  // pair of colours is expanded once.
  std::string& colours = colours_[(attr & 7) | ((attr >> 4) & 7) << 3];
  if (colours.empty()) colours = caps_.colours(attr & 7, (attr >> 4) & 7);
  out->append(colours);
  attr_ = attr;
}

// Marks in *starts, for every cell, the first cell of the glyph that covers it.
static void glyph_starts(const std::vector<Glyph>& glyphs, int cols, std::vector<int>* starts) {
  starts->assign(static_cast<size_t>(cols), -1);
  for (const Glyph& g : glyphs) {
    for (int i = 0; i < g.width && g.x + i < cols; ++i) (*starts)[g.x + i] = g.x;
  }
}

void Renderer::draw_row(const Screen& screen, int y, int limit, std::string* out) {
  const int cols = screen.cols();
  const Cell* row = &screen.at(0, y);
  Cell* shown = &shown_[static_cast<size_t>(y) * cols];
  // The glyphs follow from the cells alone: a row whose cells are as shown
  // is as shown.
  if (known_ && std::equal(row, row + cols, shown)) return;
  glyphs_->layout(row, cols, &next_);
  glyph_starts(next_, cols, &new_start_);
  std::vector<Glyph>& old = shown_glyphs_[y];
  std::vector<int>& old_start = shown_starts_[y];
  // A cell needs drawing when its byte or colour changed, or when the glyph
  // that covers it did: a changed lead byte changes how its neighbour looks.
  int first = cols;
  int last = -1;
  if (!known_) {
    first = 0;
    last = cols - 1;
  } else {
    for (int x = 0; x < cols; ++x) {
      if (!(row[x] == shown[x]) || old_start[x] != new_start_[x]) {
        first = std::min(first, x);
        last = x;
      }
    }
    first = std::min(old_start[first], new_start_[first]);
  }
  std::copy(row, row + cols, shown);
  old.swap(next_);
  old_start.swap(new_start_);
  const std::vector<Glyph>& drawn = old;
  bool placed = false;
  for (const Glyph& g : drawn) {
    if (g.x + g.width - 1 < first) continue;
    if (g.x > last || g.x >= limit) break;
    if (!placed) {
      out->append(move(g.x, y));
      placed = true;
    }
    set_attr(g.attr, out);
    if (g.x + g.width > limit) {
      out->append(static_cast<size_t>(limit - g.x), ' ');
      break;
    }
    if (g.pinned) {
      // Drawn one column or two depending on the terminal: blank both cells,
      // draw it over the first, and go on from an explicit position.
      out->append("  ");
      out->append(move(g.x, y));
      out->append(g.bytes);
      out->append(move(g.x + 2, y));
    } else {
      out->append(g.bytes);
    }
  }
}

void Renderer::update(const Screen& screen, int term_cols, int term_rows, std::string* out) {
  if (shown_cols_ != screen.cols() || shown_rows_ != screen.rows()) {
    shown_cols_ = screen.cols();
    shown_rows_ = screen.rows();
    shown_.assign(static_cast<size_t>(shown_cols_) * shown_rows_, Cell{});
    shown_glyphs_.assign(static_cast<size_t>(shown_rows_), {});
    moves_.clear();
    shown_starts_.assign(static_cast<size_t>(shown_rows_),
                         std::vector<int>(static_cast<size_t>(shown_cols_), -1));
    known_ = false;
  }
  if (!known_) {
    attr_ = -1;
    cursor_shown_ = -1;
    cursor_x_ = -1;
    // Attributes the colours do not name (reverse, underline, bold), which
    // the shell may have left set while the viewer was stopped, end here.
    out->append(caps_.reset_attributes);
    set_attr(kNormalAttr, out);
    out->append(caps_.clear);
  }
  const int limit = std::min(screen.cols(), term_cols);
  const int rows = std::min(screen.rows(), term_rows);
  drawn_.clear();
  for (int y = 0; y < rows; ++y) draw_row(screen, y, limit, &drawn_);
  if (!drawn_.empty()) {
    // The cursor stays out of sight while rows are drawn.
    if (cursor_shown_ != 0) out->append(caps_.hide_cursor);
    cursor_shown_ = 0;
    out->append(drawn_);
    cursor_x_ = -1;
  }
  known_ = true;
  const bool visible = screen.cursor_visible() && screen.cursor_x() >= 0 &&
                       screen.cursor_y() >= 0 && screen.cursor_x() < limit &&
                       screen.cursor_y() < rows;
  if (visible) {
    if (cursor_x_ != screen.cursor_x() || cursor_y_ != screen.cursor_y()) {
      out->append(move(screen.cursor_x(), screen.cursor_y()));
      cursor_x_ = screen.cursor_x();
      cursor_y_ = screen.cursor_y();
    }
    if (cursor_shown_ != 1) out->append(caps_.show_cursor);
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    out->append(caps_.hide_cursor);
    cursor_shown_ = 0;
  }
}

}  // namespace kvt
