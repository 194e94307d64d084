// The word look-up: shows a word's dictionary entry on the dictionary lines
// and registers or changes it on F5.
#pragma once

#include <string>

#include "view/screen_console.h"
#include "view/video.h"

namespace kvt {

// Looks up *word (lower-cased in place) in the dictionary that KVT names,
// from the index slot of its first letter to the end of the text, shows the
// first entry found or asks whether to register the word, and on F5 reads the
// Japanese text and writes the dictionary, unless its entry for the word is no
// longer the one shown or the file was replaced meanwhile (the dictionary
// lines say so then). A word that is empty or does not begin with a letter
// does nothing. Throws ViewerFailure when the dictionary or its index cannot
// be opened or read, or a write fails.
void look_up_word(Video& video, ScreenConsole& con, std::string* word);

}  // namespace kvt
