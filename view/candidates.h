// The renderings that the look-up offers by number when a word or a phrase
// is registered or changed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_index.h"

namespace kvt {

// The most candidates offered: one for each digit 1 to 9.
constexpr size_t kMaxCandidates = 9;

// Where the candidates of word (lower case) come from.
struct CandidateSources {
  std::string_view dictionary;  // the dictionary's bytes
  const LetterIndex* index = nullptr;
  std::string_view record;  // the import record's bytes, empty when there is none
  // The part-of-speech letter of the word's reading in its sentence, when known.
  std::optional<char> reading;
};

// The candidates for word, at most kMaxCandidates, each once, none equal to
// shown (the entry that the look-up shows) nor longer than max_bytes, none
// holding a colon or an '=': the word's sense lines (word/T:rendering, from
// its letter's slot on; that of the letter reading first), the rendering of
// the word's line in the import record, and the entries of its base forms
// (for a phrase, those of its first word's base forms followed by its other
// words).
std::vector<std::string> candidate_renderings(const CandidateSources& sources,
                                              std::string_view word, std::string_view shown,
                                              size_t max_bytes);

}  // namespace kvt
