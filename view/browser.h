// The text browser: shows the text in the text window, moves the cursor,
// scrolls, pages and shifts the text sideways, and on Enter hands the word
// under the cursor to the word look-up, with the phrases of the text that
// hold it. On p it selects the word under the cursor and the next one, and
// each p one more, up to a phrase's most words: Enter hands the selected
// words to the look-up as one phrase, Esc or any other key forgets them. On
// r each shown line takes two rows, the line and its gloss line under it
// (view/gloss_line.h), and the page holds half as many lines; r again gives
// each line one row. Beyond that it finds its way in the text (the first and
// the last page, a line by its number, a search), marks the words that the
// dictionary lacks and lays the screen out again when the terminal changes
// its size.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/console/screen_console.h"
#include "view/console/video.h"
#include "view/gloss_line.h"
#include "view/text.h"
#include "view/unknown_words.h"

namespace kvt {

// Where the word under the cursor stands: the number (from 1) of its line
// and the sentence around it (sentence_around); no sentence for no word.
struct WordPlace {
  long long line = 0;
  std::string sentence;
  // The phrases of the text that hold the word (covering_phrases), longest
  // first; none for a phrase that is looked up as one entry.
  std::vector<std::string> phrases;
  // The word's reading in its sentence (ReadingOf), when known.
  std::optional<char> reading;
};

// The part-of-speech letter (as on the word's sense lines, word/T) of word
// read in sentence, or nullopt when that is not known.
using ReadingOf =
    std::function<std::optional<char>(std::string_view word, const std::string& sentence)>;

// What Enter does with the word under the cursor (all its letters, perhaps
// none) standing at place; it may change the word, move and hide the cursor
// and leave any attribute in force. Returns whether it wrote the dictionary.
using OnWord = std::function<bool(std::string* word, const WordPlace& place)>;

// The sense letter of each word of line that its context gives one, by the
// offset of the word's first byte.
using LineReadings = std::function<std::vector<std::pair<size_t, char>>(std::string_view line)>;

// Reads the dictionary's words, for the words that the text marks as
// unknown; throws ViewerFailure as a look-up does.
using ReadKnown = std::function<void(KnownWords* known)>;

// Reads the words the reader knows (KVT.KNW) into an empty list; a list that
// cannot be read leaves it empty.
using ReadReaderWords = std::function<void(KnownWordList* reader)>;

// Marks word (as the text holds it) known when the reader's list does not
// know it, else no longer known, writing the list at once; *known tells
// which it is now. On failure the status says why and the list is as it was.
using MarkKnown = std::function<Status(const std::string& word, bool* known)>;

// The longest word taken from the text.
constexpr size_t kMaxWord = 255;

// Where the browser learns about the dictionary and the text's words.
struct BrowseSources {
  OnWord look_up_word;
  ReadKnown read_known;
  ReadReaderWords read_reader;         // none: the reader knows no word
  MarkKnown mark_known;                // none: k does nothing
  const WordCensus* census = nullptr;  // none: no count, and Tab looks at every line
  // The gloss line's words: none set, the Japanese side that the look-up
  // shows (KnownWords::gloss), and the words of read_reader's list.
  GlossOf gloss_of;
  ReaderKnows reader_knows;
  // The reading in context of the word that Enter looks up; none set: no
  // reading is known.
  ReadingOf reading_of;
  // The sense letters of the words of a text line read in context, by the
  // offset of each word in the line, for the gloss line; none set: the
  // gloss line shows each word's entry.
  LineReadings line_readings;
};

// Shows the text in the text window and follows the keys until F1; the screen
// stays as it is.
void browse(Video& video, ScreenConsole& con, Text& text, const BrowseSources& sources);

}  // namespace kvt
