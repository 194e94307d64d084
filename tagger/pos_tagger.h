// A part-of-speech tagger: a hidden Markov model over the Penn tags whose
// most likely tag sequence (Viterbi) is found for a sentence at a time.
// Known words take the tags of the model's lexicon; a word it lacks takes
// tags by its form (unknown_word_tags()).
#pragma once

#include <string_view>
#include <vector>

#include "tagger/penn_tags.h"
#include "tagger/pos_model.h"

namespace kvt {

// The tags a word that the lexicon lacks may take, by its form: digits,
// capitals (a capitalised word inside a sentence is most likely a name),
// hyphens and the endings of English words ("-ing", "-ed", "-ly", "-tion").
// sentence_start says that the word opens its sentence, where a capital
// says nothing.
std::vector<Emission> unknown_word_tags(std::string_view word, bool sentence_start);

class PosTagger {
 public:
  // model must outlive the tagger.
  explicit PosTagger(const PosModel& model) : model_(model) {}
  // The tags of a sentence's tokens, one each: words (ASCII letters and
  // digits, the first a letter, in any case), numbers and punctuation marks
  // (a token of neither letters nor digits is punctuation).
  std::vector<PennTag> tag(const std::vector<std::string_view>& tokens) const;

 private:
  // The tags token may take, best first, at most a few.
  std::vector<Emission> candidates(std::string_view token, bool sentence_start) const;
  const PosModel& model_;
};

}  // namespace kvt
