// The words around a word of the text that kvt may join with it into one
// phrase entry, and the phrases among them that hold it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/english_words.h"

namespace kvt {

// A shown line (ending with '\n' when it has a line end) and its words.
struct WordedLine {
  std::string text;
  std::vector<EnglishWord> words;
};
// Line i (from 0) of the text; nullopt behind the last line.
using WordedLineAt = std::function<std::optional<WordedLine>(long long i)>;

// A word of a run: where it stands and its letters in lower case.
struct RunWord {
  long long line = 0;
  size_t at = 0;
  size_t length = 0;
  std::string lower;
};

// The words that kvt can join with one word of the text: up to
// kLongestPhrase - 1 before it and behind it, each next to the one beside it
// as kvt joins phrase words: one blank apart in a line, or the first word of
// the next line directly behind a line end with only blanks before it
// (inside a paragraph). Any other byte between two words ends the run.
struct WordRun {
  std::vector<RunWord> words;
  size_t cursor = 0;  // the index of the word the run was built around

  // Words first to first + count - 1 joined by single blanks.
  std::string joined(size_t first, size_t count) const;
};

// The run around word k of line i; an empty run when line i has no word k.
WordRun word_run(const WordedLineAt& line_at, long long i, size_t k);

// The phrases (2 to kLongestPhrase words of run) that hold run's cursor
// word, longest first, and of one length the one that starts first.
std::vector<std::string> covering_phrases(const WordRun& run);

}  // namespace kvt
