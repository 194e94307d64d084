// The encodings a text may come in, and how many columns a piece of text
// takes on screen in each.
#pragma once

#include <cstddef>
#include <string_view>

namespace kvt {

// Shift-JIS covers ASCII: a text without bytes from 0x80 on is both.
enum class TextEncoding { kShiftJis, kUtf8 };

// The columns a piece of text takes on a terminal or in an editor with a
// fixed-width font: in Shift-JIS a double-byte character two, every other
// byte one; in UTF-8 an East Asian wide or full-width character two, a
// combining mark none, every other character one. Control bytes count one.
size_t display_width_utf8(std::string_view text);
// In Shift-JIS a double-byte character takes two columns and every other
// byte one, a lead byte without its second byte too: a column a byte. Inline,
// as the interlinear layout measures every piece of a line.
inline size_t display_width(std::string_view text, TextEncoding encoding) {
  return encoding == TextEncoding::kShiftJis ? text.size() : display_width_utf8(text);
}

}  // namespace kvt
