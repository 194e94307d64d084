// The viewer's fixed frame: the title row, the header bars of the text
// window and of the dictionary lines, and the start-up key help row.
//
// Rows are given from the bottom row b (Video::bottom_row()): the text window
// is rows 2 to b - 6, the dictionary header b - 5, the dictionary lines b - 4
// to b - 2, the key help b - 1; the bottom row b holds the keys beyond
// those of the key help (the browser draws it).
#pragma once

#include <cstdint>
#include <string_view>

#include "view/console/screen_console.h"
#include "view/console/video.h"
#include "view/terminal/screen.h"

namespace kvt {

// The attributes of the frame's white rows (the title and the key help): key
// names and labels in red, what they stand for in black, the start-up hint in
// yellow.
constexpr uint8_t kLabelAttr = make_attr(Colour::kRed, Colour::kWhite);
constexpr uint8_t kInfoAttr = make_attr(Colour::kBlack, Colour::kWhite);
constexpr uint8_t kHintAttr = make_attr(Colour::kYellow, Colour::kWhite);
// The header bars of the text window and of the dictionary lines.
constexpr uint8_t kTextBarAttr = make_attr(Colour::kBlack, Colour::kGreen);
constexpr uint8_t kDictionaryBarAttr = make_attr(Colour::kBlack, Colour::kCyan);

// Fills a row from column 0 with blanks in attribute attr.
void bar(Video& video, ScreenConsole& con, int row, uint8_t attr);
// The key help row: F1-Exit, k-既知 (the word under the cursor known or no
// longer known), a hint, then Enter and what it does. The
// start-up row and the row from the first look-up on place and colour them
// differently.
struct HelpRow {
  int row;
  uint8_t bar_attr;
  int exit_column;
  uint8_t hint_attr;
  std::string_view hint;  // Shift-JIS
  int enter_column;
  std::string_view enter;  // the key's label
};
// Draws help; the console's attribute is kNormalAttr afterwards.
void help_row(Video& video, ScreenConsole& con, const HelpRow& help);
// Draws the title row with the file name (Shift-JIS bytes).
void title(Video& video, ScreenConsole& con, std::string_view name);
// Draws the two header bars and the start-up key help; the console's
// attribute is kNormalAttr afterwards.
void menu(Video& video, ScreenConsole& con);
// Draws the start-up key help alone, as menu does.
void start_up_help(Video& video, ScreenConsole& con);

}  // namespace kvt
