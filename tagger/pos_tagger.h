// A part-of-speech tagger: a hidden Markov model over the Penn tags whose
// most likely tag sequence (Viterbi) is found for a sentence at a time.
// Known words take the tags of the model's lexicon; a word it lacks takes
// tags by its form (unknown_word_tags()).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tagger/penn_tags.h"
#include "tagger/pos_model.h"
#include "tagger/token_memo.h"

namespace kvt {

// The tags a token may take, best first, at most a few: enough for every
// tag a word really takes, few enough to keep the search short.
struct TagChoices {
  static constexpr size_t kMost = 5;
  std::array<Emission, kMost> tags{};
  size_t size = 0;

  void add(PennTag tag, float log_p) {
    if (size < kMost) tags[size++] = {tag, log_p};
  }
  const Emission* begin() const { return tags.data(); }
  const Emission* end() const { return tags.data() + size; }
};

// The tags a word that the lexicon lacks may take, by its form: digits,
// capitals (a capitalised word inside a sentence is most likely a name),
// hyphens, the endings of English words ("-ing", "-ed", "-ly", "-tion") and
// the adverbs of "here", "there" and "where" with a preposition ("hereby").
// sentence_start says that the word opens its sentence, where a capital
// says nothing.
TagChoices unknown_word_tags(std::string_view word, bool sentence_start);

class PosTagger {
 public:
  // model must outlive the tagger. A tagger keeps the room its searches
  // need between calls: one tagger serves one thread.
  explicit PosTagger(const PosModel& model) : model_(model) {}
  // Sets *tags to the tags of a sentence's tokens, one each: words (ASCII
  // letters and digits, the first a letter, in any case), numbers and
  // punctuation marks (a token of neither letters nor digits).
  void tag(std::span<const std::string_view> tokens, std::vector<PennTag>* tags);

 private:
  // The tags token i may take: its own, and an adjective's as likely as
  // its likeliest when hyphens join it to the words beside it. A word in
  // capitals beside another (a heading's) is no name.
  TagChoices candidates(std::span<const std::string_view> tokens, size_t i, bool sentence_start);
  // in_heading: the token is in capitals beside a word in capitals.
  TagChoices word_candidates(std::string_view token, bool sentence_start, bool in_heading) const;
  const PosModel& model_;
  TokenMemo<TagChoices> memo_;  // what word_candidates() said of recent tokens, outside headings
  std::vector<TagChoices> choices_;
  std::vector<bool> capitalised_;  // a token capitalised inside its sentence
  // score_[(i * kMost + a) * kMost + b]: the best log probability of the
  // tokens up to i with token i-1 taking its a-th choice and token i its
  // b-th; from_ the choice of token i-2 that gave it (of a type no float
  // may share its bytes with, unlike a char's, so that the search's stores
  // into it leave the scores it has loaded where they are).
  std::vector<float> score_;
  std::vector<uint16_t> from_;
};

}  // namespace kvt
