// The dictionary file KVT.DIC and the rules every reader of it follows.
//
// The dictionary is Shift-JIS text in DOS form: 26 section headers "A=" to
// "Z=" in order, each followed by the entries of its letter. An entry is the
// English word in lower case, a colon and the Japanese part. A line without a
// colon is no entry; a line whose first byte has been overwritten with '#'
// is a retired entry. Lines behind the end that the index records (its slot
// 26) form the tail, where the viewer appends.
//
// This file and dictionary_file.h are the one place that knows the format:
// every program reads the dictionary's lines through DictScanner and finds
// words through the functions below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/letter_index.h"

namespace kvt {

constexpr std::string_view kDictionaryName = "KVT.DIC";
constexpr std::string_view kIndexName = "KVT.IDX";

// "辞書File not open!!\n": the dictionary cannot be opened.
constexpr std::string_view kDictNotOpen =
    "\x8e\xab\x8f\x91"
    "File not open!!\n";

// The longest entry line, line end not counted, that the viewer can read
// back; every program that writes entries keeps to it.
constexpr size_t kMaxEntryLine = 80;

// The first byte of a retired entry.
constexpr char kRetiredMark = '#';

// The value of the environment variable KVT, empty when it is not set.
std::string kvt_prefix();
// KVT's value followed directly (no separator) by the file name.
std::string dictionary_path();
std::string index_path();
// A note for a message about a file under KVT that cannot be opened: when KVT
// is set and does not end with '/', the names run on into its last folder.
// Empty when there is nothing to say.
std::string prefix_hint();

// Lower-cases A-Z; every other byte stays.
void lower_ascii(std::string* word);

// The letter (0..25) of the section that a dictionary line (without its LF)
// opens, or -1. A line opens a section when its last two characters, CRs not
// counted, are an upper-case letter and '=', whatever stands before them: the
// letter right before the '=' names the section.
int header_letter(std::string_view line);

// Whether an English part can ever be asked for: a word token (ASCII letters
// and digits) in lower case whose first byte is a letter. No other entry is
// ever found by any program.
bool can_be_looked_up(std::string_view english);

// The most words a phrase entry holds.
constexpr size_t kLongestPhrase = 6;

// Whether an English part is a phrase entry's: 2 to kLongestPhrase words
// that can each be looked up (can_be_looked_up), one blank between two of
// them ("give up", "as well as"). The designed look-up never finds such a
// part (a word token holds no blank); the converter joins the words of a text
// into it.
bool is_phrase_key(std::string_view english);

// Whether an English part is a sense key, which the designed look-up never
// matches: a word as can_be_looked_up() takes it, '/' and one letter of
// kSenseLetters, the rendering the word has in that part of speech
// ("left/v"); or the word, '/' and '*', the main rendering the word's
// senses were made beside ("left/*"). The word table holds these keys for
// the conversion that reads words in their context.
bool is_sense_key(std::string_view english);
// The letters of sense keys: n noun, v verb (its base form and -s), g its
// -ing form, d its past and past participle, a adjective, r adverb, p a
// name (its line's rendering is empty: as a name the word stays as it
// stands), c the noun in texts about computing; and '*' for the main
// rendering.
constexpr std::string_view kSenseLetters = "nvgdarpc*";

// One line of the dictionary as a reader sees it.
struct DictLine {
  uint64_t start = 0;         // physical offset of its first byte
  uint64_t end = 0;           // physical offset just behind its LF, or the end of the text
  bool has_line_end = false;  // it ends with LF (only the last line of a text may not)
  std::string_view text;      // the whole line, CRs and the LF dropped
  bool is_entry = false;      // it holds a colon (a retired entry too)
  std::string_view english;   // the bytes before the first colon, CRs dropped
  std::string_view japanese;  // the bytes behind it, CRs and later colons dropped
  // The letter of the section it opens (header_letter), -1 when it opens
  // none. A line without a line end opens none.
  int header = -1;

  bool is_retired() const { return is_entry && !text.empty() && text[0] == kRetiredMark; }
  // An entry that a reader can find: not retired, its English part a word.
  bool is_live_entry() const { return is_entry && can_be_looked_up(english); }
  // A phrase entry that the converter can find: not retired, its English
  // part a phrase (is_phrase_key).
  bool is_live_phrase() const { return is_entry && is_phrase_key(english); }
  // A sense line: not retired, its English part a sense key.
  bool is_sense_line() const { return is_entry && is_sense_key(english); }
};

// Walks the lines of a dictionary's bytes from a physical offset up to the end
// of its text (the first Ctrl-Z, or the end of the bytes). A last line without
// a line end is delivered too.
class DictScanner {
 public:
  // raw must outlive the scanner. An offset at or behind the end of the text
  // delivers nothing.
  explicit DictScanner(std::string_view raw, uint64_t from = 0);
  // Fills *line with the next line; returns false at the end of the text. The
  // views are valid until the next call.
  bool next(DictLine* line);

 private:
  std::string_view text_;
  uint64_t pos_;
  std::string whole_;
  std::string english_;
  std::string japanese_;
};

// An entry found for a word: where its line lies and its Japanese part.
struct FoundEntry {
  uint64_t start = 0, end = 0;  // the line's physical offsets
  std::string japanese;
  bool operator==(const FoundEntry&) const = default;
};

// The viewer's rule: the first entry of word (lower case, first byte a
// letter) from its letter's slot to the end of the text, so that entries
// filed in later sections and those of the tail are found too.
std::optional<FoundEntry> find_from_slot(std::string_view raw, const LetterIndex& index,
                                         std::string_view word);

// Calls take(line) for each line of letter's section as the converter reads
// it: from the letter's slot up to and including the first line that ends at
// or behind the next slot. The converter takes a word's first entry there.
template <typename Take>
void scan_section(std::string_view raw, const LetterIndex& index, int letter, Take take) {
  DictScanner scanner(raw, index[letter]);
  DictLine line;
  while (scanner.next(&line)) {
    take(line);
    if (line.end >= index[letter + 1]) break;
  }
}

// Calls take(line) for each line of the tail: from slot 26 to the end of the
// text. The converter takes a word's first entry there when its section has
// none, so that what the viewer appends is converted at once.
template <typename Take>
void scan_tail(std::string_view raw, const LetterIndex& index, Take take) {
  DictScanner scanner(raw, index[kLetters]);
  DictLine line;
  while (scanner.next(&line)) take(line);
}

}  // namespace kvt
