/*
 * Turns a stream of terminal output into a grid of columns that can be compared with what was
 * expected. feed() cuts the bytes into escape sequences and characters: escape() moves the cursor,
 * erases or hands attributes to sgr(), and text() writes at the cursor in the current pen. An
 * empty string from these helpers means success; the first other result stays in fault_ and stops
 * all further interpretation. A column with empty text is the right half of the wide character
 * before it, and split() keeps such pairs whole when one half is overwritten.
 */
#include "view/terminal/vt_screen.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cwchar>
#include <utility>

namespace kvt {
namespace {

// The numbers of a parameter string ("2;5"); an empty one counts as 0.
std::vector<int> numbers(std::string_view params) {
  // from_chars leaves n at 0 when there are no digits, so "" gives {0} and ";5" gives {0, 5}. The
  // result therefore has at least one element, and callers may read n[0] unchecked.
  std::vector<int> out;
  size_t at = 0;
  while (true) {
    const size_t end = std::min(params.find(';', at), params.size());
    int n = 0;
    std::from_chars(params.data() + at, params.data() + end, n);
    out.push_back(n);
    if (end == params.size()) return out;
    at = end + 1;
  }
}

// The length of the UTF-8 character that starts with byte b, 0 when none does.
size_t utf8_length(unsigned char b) {
  // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
  // bytes above 0xF4 would pass U+10FFFF.
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

VtScreen::VtScreen(int cols, int rows, std::u32string wide_too)
    : cols_(cols),
      rows_(rows),
      wide_too_(std::move(wide_too)),
      columns_(static_cast<size_t>(cols * rows)) {}

std::string VtScreen::feed(std::string_view bytes) {
  // What the last feed left unfinished goes in front, so a sequence or character may be cut at any
  // byte.
  std::string all = pending_ + std::string(bytes);
  pending_.clear();
  size_t i = 0;
  while (i < all.size() && fault_.empty()) {
    const auto b = static_cast<unsigned char>(all[i]);
    if (b == 0x1b) {
      // Each break on incomplete input leaves i at the start of the unit, so that the whole unit
      // is kept for the next feed.
      if (i + 1 == all.size()) break;
      if (all[i + 1] != '[') {
        fault_ = "escape without '['";
        break;
      }
      size_t end = i + 2;
      while (end < all.size() && !(all[end] >= 0x40 && all[end] <= 0x7E)) ++end;
      if (end == all.size()) break;
      fault_ = escape(std::string_view(all).substr(i + 2, end - i - 2), all[end]);
      i = end + 1;
      continue;
    }
    const size_t n = utf8_length(b);
    if (n == 0 || b < 0x20 || b == 0x7F) {
      fault_ = "byte " + std::to_string(b) + " is no text";
      break;
    }
    if (i + n > all.size()) break;
    // The mask strips the length bits of the lead byte: for E6 97 A5, n is 3, 0xE6 & 0x0F is 6,
    // and the two following bytes add six bits each, giving U+65E5.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(all[i + k]) & 0x3F);
    fault_ = text(c, std::string_view(all).substr(i, n));
    i += n;
  }
  if (fault_.empty()) pending_ = all.substr(i);
  return fault_;
}

std::string VtScreen::escape(std::string_view params, char final) {
  if (params == "?25" && (final == 'h' || final == 'l')) {
    cursor_visible_ = final == 'h';
    return "";
  }
  if (params.ends_with(' ') && final == 'q') return "";
  if (final == 'm') return sgr(params);
  const std::vector<int> n = numbers(params);
  if (final == 'H' && n.size() <= 2) {
    // Positions count from 1 and a missing one arrives as 0, so the clamp makes ESC[H the top left
    // corner; on a 4 x 2 screen ESC[9;9H gives row 1, column 3.
    cursor_y_ = std::clamp(n[0], 1, rows_) - 1;
    cursor_x_ = std::clamp(n.size() == 2 ? n[1] : 1, 1, cols_) - 1;
    return "";
  }
  if (final == 'J' && params == "2") {
    for (int y = 0; y < rows_; ++y)
      for (int x = 0; x < cols_; ++x) erase(x, y);
    return "";
  }
  if (final == 'K' && n[0] == 0) {
    // Must come before the erasing: a wide character whose left half lies before the cursor loses
    // its right half here.
    split(cursor_x_, cursor_y_);
    for (int x = cursor_x_; x < cols_; ++x) erase(x, cursor_y_);
    return "";
  }
  return "unknown sequence ESC[" + std::string(params) + final;
}

std::string VtScreen::sgr(std::string_view params) {
  // Numbers apply from left to right, so "0;33;44" resets first and then sets both colours; an
  // empty list counts as 0 and resets.
  for (int n : numbers(params)) {
    if (n == 0) {
      pen_ = Pen{};
    } else if (n == 1 || n == 4 || n == 7) {
      pen_.other = true;
    } else if (n >= 30 && n <= 37) {
      pen_.fg = n - 30;
    } else if (n == 39) {
      pen_.fg = -1;
    } else if (n >= 40 && n <= 47) {
      pen_.bg = n - 40;
    } else if (n == 49) {
      pen_.bg = -1;
    } else {
      return "unknown attribute " + std::to_string(n);
    }
  }
  return "";
}

std::string VtScreen::text(char32_t c, std::string_view bytes) {
  const bool wide = std::find(wide_too_.begin(), wide_too_.end(), c) != wide_too_.end();
  const int width = wide ? 2 : ::wcwidth(static_cast<wchar_t>(c));
  if (width < 1)
    return "character " + std::to_string(static_cast<uint32_t>(c)) + " takes no column";
  // Checked before anything is written, so a wide character with only one column left changes
  // nothing.
  if (cursor_x_ + width > cols_) return "\"" + std::string(bytes) + "\" wraps";
  // Both columns to be covered are split while they still hold the old text; after the write, the
  // empty right half would look like a cut character.
  split(cursor_x_, cursor_y_);
  if (width == 2) split(cursor_x_ + 1, cursor_y_);
  at(cursor_x_, cursor_y_) = Column{std::string(bytes), pen_attr()};
  if (width == 2) at(cursor_x_ + 1, cursor_y_) = Column{"", pen_attr()};
  cursor_x_ += width;
  return "";
}

void VtScreen::split(int x, int y) {
  if (x >= cols_) return;
  // Only the other halves are blanked; column x itself is left to the caller to overwrite.
  if (at(x, y).text.empty() && x > 0) at(x - 1, y).text = " ";
  if (x + 1 < cols_ && at(x + 1, y).text.empty()) at(x + 1, y).text = " ";
}

// An erased column takes the pen's colours, not the defaults.
void VtScreen::erase(int x, int y) { at(x, y) = Column{" ", pen_attr()}; }

int VtScreen::pen_attr() const {
  if (pen_.fg < 0 || pen_.bg < 0 || pen_.other) return -1;
  return pen_.fg | pen_.bg << 4;
}

std::string VtScreen::row(int y) const {
  std::string out;
  for (int x = 0; x < cols_; ++x)
    out +=
        columns_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)].text;
  return out;
}

int VtScreen::attr(int x, int y) const {
  return columns_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)]
      .attr;
}

}  // namespace kvt
