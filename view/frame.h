// The viewer's fixed frame: the title row, the header bars of the text
// window and of the dictionary lines, and the start-up key help row.
//
// Rows are given from the bottom row hiy: the text window is rows 2 to
// hiy - 6, the dictionary header hiy - 5, the dictionary lines hiy - 4 to
// hiy - 2, the key help hiy - 1; the bottom row stays blank.
#pragma once

#include <string_view>

#include "view/screen_console.h"
#include "view/video.h"

namespace kvt {

// The smallest screen the layout fits: the line counter ends in column 79,
// and the text window needs a row.
constexpr int kMinColumns = 80;
constexpr int kMinRows = 9;

// Fills a row from column 0 with blanks, each behind its own colour sequence.
void bar(Video& video, ScreenConsole& con, int row, std::string_view colour);
// Draws the title row with the file name (Shift-JIS bytes).
void title(Video& video, ScreenConsole& con, std::string_view name);
// Draws the two header bars and the start-up key help; the console's colours
// are normal afterwards.
void menu(Video& video, ScreenConsole& con);

}  // namespace kvt
