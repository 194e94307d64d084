// The text browser: shows the loaded lines in the text window, moves the
// cursor, scrolls, pages and shifts the text sideways, and on Enter hands the
// word under the cursor to the word look-up.
#pragma once

#include <functional>
#include <string>

#include "common/line_store.h"
#include "view/screen_console.h"
#include "view/video.h"

namespace kvt {

// What Enter does with the word under the cursor (the letters collected from
// the screen, perhaps none); it may change the word, move and hide the cursor
// and leave any attribute in force.
using OnWord = std::function<void(std::string* word)>;

// The longest word collected from the screen.
constexpr size_t kMaxWord = 255;

// Shows lines in the text window and follows the keys until F1; the screen
// stays as it is.
void browse(Video& video, ScreenConsole& con, LineStore& lines, const OnWord& look_up_word);

}  // namespace kvt
