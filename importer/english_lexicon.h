// The English words known to exist, and the parts of speech they take: the
// lemmas of WordNet's index files (index.noun, index.verb, index.adj,
// index.adv) and, when given, a plain word list such as Debian's wamerican.
//
// The data lists many words under one part of speech only ("base" and
// "upgrade" as nouns), so the classes of WordNet decide their forms too; and
// a derived word ("automatically", "uncompressed") is made only when it is a
// word of the lexicon.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "importer/inflection.h"

namespace kvt {

class EnglishLexicon {
 public:
  // Reads the index file of one part of speech ("noun", "verb", "adj" or
  // "adv") from text: one lemma at the start of each line, license lines
  // beginning with a blank, words of several parts joined by '_'.
  void add_wordnet_index(std::string_view part, std::string_view text);
  // Reads a word list, one word a line; words with capitals or other
  // letters are left out, except that a word of one capital and then lower
  // case ("Clay") is kept as a name.
  void add_word_list(std::string_view text);
  // Whether word (lower case) is, with its first letter a capital, a name
  // of the word list.
  bool is_name(std::string_view word) const { return names_.count(std::string(word)) != 0; }

  bool has(std::string_view word) const { return words_.count(std::string(word)) != 0; }
  // The inflecting classes WordNet gives word, 0 when none.
  WordClasses classes(std::string_view word) const;
  // Whether WordNet lists word as an adverb ("out", "close", "full").
  bool is_adverb(std::string_view word) const;
  // Calls f for each word of the lexicon, in no order.
  template <typename F>
  void for_each(F f) const {
    for (const auto& [word, parts] : words_) f(word);
  }

 private:
  std::unordered_map<std::string, unsigned> words_;  // word -> bits of parts
  std::unordered_set<std::string> names_;            // in lower case
};

}  // namespace kvt
