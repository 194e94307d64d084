// The look-up log's line format (KVT.LOG, written by the viewer): one line
// per look-up, registration and change, Shift-JIS, CR LF line ends:
//
//   DATE TIME WHAT WORD[ : JAPANESE]<TAB>FILE<TAB>LINE<TAB>SENTENCE
//
// DATE TIME is the local time as "2026-12-20 13:05:12"; WHAT is found,
// missing, registered or changed; WORD the word in lower case; " : JAPANESE"
// its Japanese side (not for missing). Behind them, TAB-separated: the text
// file's name as the user gave it, the number (from 1) of the text line that
// holds the word, and the sentence around the word:
//
//   2026-12-20 13:05:12 found hello : こんにちは<TAB>story.txt<TAB>12<TAB>"Hello," he said.
//
// The sentence runs from behind the end of the sentence before (a . ! or ?
// followed by a blank or a line end, with the closing quotes and brackets
// behind it) up to and with its own end, across the text's line ends but not
// across a line of blanks; blanks at its ends are dropped. It is at most
// kMaxSentence bytes, cut around the word at a character boundary. In the
// name and the sentence each tab, CR and line end is one blank, so that a
// line holds exactly three TABs. Lines without the three fields (written
// before they were added) are read as look-ups without a place.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvt {

constexpr size_t kMaxSentence = 400;

// Where a looked-up word stands in the text.
struct LogPlace {
  std::string file;      // the text file's name as the user gave it, Shift-JIS
  long long line = 0;    // from 1
  std::string sentence;  // as sentence_around gives it
};

// The log line without its line end, for a time given as seconds since the
// epoch: what happened to the word and, when it has one, its Japanese side,
// and where the word stands.
std::string log_line(long long when, std::string_view what, std::string_view word,
                     std::optional<std::string_view> japanese, const LogPlace& place);

// A shown line of the text by its number from 0, with its line end when it
// has one; nullopt behind the last line.
using LineAt = std::function<std::optional<std::string>(long long i)>;

// The sentence around the word of length bytes at offset at of line i, as
// the log holds it.
std::string sentence_around(const LineAt& line_at, long long i, size_t at, size_t length);

}  // namespace kvt
