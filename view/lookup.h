// The word look-up: shows a word's dictionary entry on the dictionary lines
// and registers or changes it on F5.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/letter_index.h"
#include "common/look_up_log_format.h"
#include "common/unique_fd.h"
#include "view/console/screen_console.h"
#include "view/console/video.h"

namespace kvt {

// What a look-up found and did.
struct LookUpResult {
  bool found = false;    // the dictionary has an entry for the word
  std::string japanese;  // its Japanese side
  bool written = false;  // the word was registered or its entry changed
};

// What the text tells of the looked-up word beyond its letters.
struct WordContext {
  // The phrases of the text that hold the word, longest first
  // (covering_phrases).
  std::vector<std::string> phrases;
  // The part-of-speech letter of the word's reading in its sentence, when
  // known: the sense of that letter is shown beside an imported entry and
  // offered first.
  std::optional<char> reading;
};

// Looks up *word (lower-cased in place) in the dictionary that KVT names,
// from the index slot of its first letter to the end of the text, shows the
// first entry found or asks whether to register the word (with the entry of
// its base form as a hint when a form rule finds one), and on F5 reads the
// Japanese text and writes the dictionary, unless its entry for the word is no
// longer the one shown or the file was replaced meanwhile (the dictionary
// lines say so then). A word that is empty or does not begin with a letter
// does nothing. Throws ViewerFailure when the dictionary or its index cannot
// be opened or read, or a write fails. The look-up, and a registration or
// change, are written to the look-up log with place, where the word stands
// in the text. The dictionary lines are drawn again on a new screen.
//
// With context, an imported entry (one its "word/*" line still records)
// is followed on its line by " （文脈）" and the rendering of the sense
// that the word's reading gives (context_rendering), when that differs.
// The longest of the phrases that hold the word in the text
// which the dictionary has is shown on the third dictionary line, and the
// reply is asked for with the candidate renderings (view/candidates.h)
// numbered on that line, a digit picking one.
LookUpResult look_up_word(Video& video, ScreenConsole& con, std::string* word,
                          const LogPlace& place, const WordContext& context = {});

// Whether no file stands at the path of the dictionary that KVT names (a link
// to none included). The viewer shows the text then, and looks words up once
// the dictionary is there.
bool dictionary_missing();
// Tells on the dictionary lines that the dictionary is missing, where it is
// looked for (with the note on KVT's trailing / when that may be why) and
// that words are looked up once it is there; the attribute in force is
// kNormalAttr afterwards.
void show_missing_dictionary(Video& video, ScreenConsole& con);
// Erases the dictionary lines.
void clear_dictionary_lines(Video& video, ScreenConsole& con);

// The dictionary that KVT names, opened with flags (as for open(2)). Throws
// ViewerFailure when it cannot be opened.
UniqueFd open_dictionary(int flags);
// The dictionary's bytes, read under a shared lock that is released again:
// no lock is held while the user answers. Throws ViewerFailure on a failure.
std::string read_dictionary(int fd, const std::string& path);
// The index that KVT names. Throws ViewerFailure when it cannot be read.
LetterIndex read_letter_index();

}  // namespace kvt
