// The stage that takes the words the reader knows out of the glossing: such
// a word reaches the next writer through known(), every other token as it
// came.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/known_words.h"
#include "converter/formats/gloss_writer.h"
#include "converter/reading/spelling_cache.h"
#include "converter/word_tally.h"

namespace kvt {

class KnownFilter final : public GlossWriter {
 public:
  // known and next must outlive the filter; tally, when given, counts each
  // known token (WordTally::add_known).
  KnownFilter(const KnownWords* known, GlossWriter* next, WordTally* tally = nullptr)
      : known_(known), next_(next), tally_(tally) {}

  void other(std::string_view bytes) override { next_->other(bytes); }
  void word(std::string_view word, const std::string_view* rendering) override;
  void known(std::string_view word) override { next_->known(word); }
  void line_end() override { next_->line_end(); }
  void finish() override { next_->finish(); }
  Status status() const override { return next_->status(); }

 private:
  // Whether the reader knows word: asked of the list once per spelling.
  bool knows(std::string_view word);

  const KnownWords* known_;
  GlossWriter* next_;
  WordTally* tally_;
  SpellingCache answers_;
};

}  // namespace kvt
