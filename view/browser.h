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

// The look-up of a word (letters collected from the screen); it may change
// the word, move and hide the cursor and leave any colours in force.
using WordLookup = std::function<void(std::string* word)>;

// The longest word collected from the screen.
constexpr size_t kMaxWord = 255;

// Runs until F1; the screen stays as it is.
void edit(Video& video, ScreenConsole& con, LineStore& lines, const WordLookup& trans);

}  // namespace kvt
