#include "common/display_width.h"

#include <algorithm>

#include "common/byte_kernels.h"
#include "common/sjis.h"
#include "common/utf8.h"

namespace kvt {

namespace {

struct Range {
  char32_t first, last;
};

// East Asian wide and full-width blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};
// Combining marks and a byte order mark, which take no column of their own.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

bool in(const Range* begin, const Range* end, char32_t cp) {
  return std::any_of(begin, end, [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

}  // namespace

size_t display_width_utf8(std::string_view text) {
  // ASCII, a column a byte: most of an English text.
  if (kernel::first_high_byte(text.data(), text.size()) == text.size()) return text.size();
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++width;
      ++i;
      continue;
    }
    // Kana and the common ideographs, the most of a gloss: three bytes, two columns.
    if (i + 2 < text.size()) {
      const auto b0 = static_cast<unsigned char>(text[i]);
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const char32_t three = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      if ((b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 &&
          ((three >= 0x3041 && three <= 0x33FF) || (three >= 0x4E00 && three <= 0x9FFF))) {
        width += 2;
        i += 3;
        continue;
      }
    }
    const char32_t cp = next_code_point(text, &i);
    if (cp < 0x300) {
      ++width;
      continue;
    }
    if (in(std::begin(kCombining), std::end(kCombining), cp)) continue;
    width += in(std::begin(kWide), std::end(kWide), cp) ? 2 : 1;
  }
  return width;
}

}  // namespace kvt
