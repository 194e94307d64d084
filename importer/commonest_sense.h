// WordNet's commonest sense of a word, and the sense of a FreeDict entry
// that means it. FreeDict lists a word's senses in no order of use ("sister":
// a nun first, 姉妹 third; "next": beside first, following second), while
// WordNet numbers a word's senses by how often they were tagged in its
// corpus, the commonest first. The sense of an entry whose gloss shares most
// words with WordNet's first sense (its synonyms count twice, the words of
// its definition once) is the commonest one; a sense labelled with a field or
// a register ("figurative: concluding time period") is none.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importer/rendering_choice.h"

namespace kvt {

// The words of one WordNet sense: lower case, each once (content_words).
struct SenseWords {
  std::vector<std::string> synonyms;    // the synset's other lemmas
  std::vector<std::string> definition;  // its gloss, the examples left out
};

class CommonestSenses {
 public:
  // Reads WordNet's index.PART and data.PART texts for part "noun", "verb",
  // "adj" or "adv": of each lemma whose senses WordNet ranks by their tagged
  // uses (a tagged sense count above 0), the words of its first sense.
  void add(std::string_view part, std::string_view index, std::string_view data);

  // The words of the commonest sense of lemma (lower case) as a FreeDict
  // part of speech ("n", "v", "adj", "adv"); null when WordNet ranks none of
  // its senses as that part.
  const SenseWords* words(std::string_view lemma, std::string_view pos) const;

 private:
  // Keyed "lemma%letter", the letter one of n v a r.
  std::unordered_map<std::string, SenseWords> first_;
};

// The content words of English text, lower case, each once: words of letters
// only, the commonest function words and the words of headword left out, a
// plural's -s taken off ("parents" reads as "parent").
std::vector<std::string> content_words(std::string_view text, std::string_view headword);

// The index of the gloss among glosses, special ones passed over, that
// shares most with words (a synonym counting twice), the earliest on a tie;
// -1 when none shares any.
int closest_gloss(const std::vector<SenseGloss>& glosses, const SenseWords& words,
                  std::string_view headword);

// ranked (renderings in UTF-8, best first) with the renderings of the sense
// that means WordNet's commonest sense of english moved to the front, in the
// order of ranked: the sense of the one ordinary body among bodies (none
// when there are several: which part of speech is the commonest, WordNet
// does not tell) whose part of speech WordNet ranks. The endings that shape a word (な, の,
// に, する) do not count in the comparison.
void prefer_commonest_sense(const CommonestSenses& senses, const std::string& english,
                            const std::vector<ParsedBody>& bodies,
                            std::vector<std::string>* ranked);

}  // namespace kvt
