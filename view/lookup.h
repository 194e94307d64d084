// The word look-up: shows a word's dictionary entry on the dictionary lines
// and registers or changes it on F5.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "view/screen_console.h"
#include "view/video.h"

namespace kvt {

// Ends the viewer after a failure: gives the terminal back, prints the
// Shift-JIS message and exits with status 1.
using Failure = std::function<void(std::string_view message)>;

// Looks up *word (lower-cased in place) in the dictionary that KVT names,
// from the index slot of its first letter to the end of the text, shows the
// first entry found or asks whether to register the word, and on F5 reads the
// Japanese text and writes the dictionary. A word that is empty or does not
// begin with a letter does nothing.
void trans(Video& video, ScreenConsole& con, const Failure& fail, std::string* word);

}  // namespace kvt
