// Row output into the text buffer, as the DOS/V display driver took it.
#pragma once

#include <string_view>

#include "view/terminal/screen.h"

namespace kvt {

// A lead byte as the edge handling of the row output tests it: 0x81-0x9F and
// 0xE0-0xFF (the last three count as lead bytes here, unlike elsewhere).
inline bool dosv_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Writes text into row `row` of vram from column 0 in attribute attr,
// leaving out its first -shift bytes when shift is negative; every byte,
// newline and NUL included, is one cell. Stops at the end of the text or of
// the row; cells to the right of the last one written keep their contents. A
// double-byte character cut by the right edge shows kRightCut in the last
// cell, one cut by the left shift kLeftCut in the first. Returns the number
// of cells written (a row off the screen writes none).
int dosv_putstr(Screen& vram, int shift, int row, std::string_view text, int attr);

}  // namespace kvt
