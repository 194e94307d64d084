// The looked-up word read in its sentence: the part-of-speech letter that
// the tagger gives it there, and the rendering of the sense of that letter
// that the dictionary line shows beside an imported entry.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/english_words.h"
#include "common/letter_index.h"
#include "common/status.h"
#include "tagger/pos_model.h"
#include "tagger/pos_tagger.h"

namespace kvt {

// The sense letter (sense_letter_of) of word, as the text holds it, in
// sentence (bytes read as bytes): of its first whole-word token; nullopt
// when the sentence does not hold it or its tag has no sense lines.
std::optional<char> reading_in_sentence(PosTagger& tagger, std::string_view word,
                                        std::string_view sentence, WordBytes bytes);

// Reads words in their sentences with a model loaded once, at the first
// reading asked for. A model that cannot be loaded gives no reading, then
// and later: the look-up goes on as without context.
class ContextReader {
 public:
  using Load = std::function<Status(PosModel* model)>;
  ContextReader(Load load, WordBytes bytes) : load_(std::move(load)), bytes_(bytes) {}
  std::optional<char> reading_of(std::string_view word, std::string_view sentence);
  // The sense letter of each word of text that has one, by the offset of
  // the word's first byte in text; empty without a model.
  std::vector<std::pair<size_t, char>> readings_in(std::string_view text);

 private:
  // Loads the model at the first call; whether a tagger is at hand.
  bool ready();
  Load load_;
  WordBytes bytes_;
  bool tried_ = false;
  std::unique_ptr<PosModel> model_;
  std::unique_ptr<PosTagger> tagger_;
};

// The rendering of the sense of letter reading of word (lower case) in the
// dictionary raw, when the word reads by its context and that differs from
// its entry: entry is still the main rendering its senses were made beside
// (its "word/*" line), and its "word/T" line holds another, not empty,
// rendering. nullopt otherwise.
std::optional<std::string> context_rendering(std::string_view raw, const LetterIndex& index,
                                             std::string_view word, std::string_view entry,
                                             std::optional<char> reading);

}  // namespace kvt
