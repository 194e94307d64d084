// The stage that takes the words the reader knows out of the glossing: such
// a word reaches the next writer through known(), every other token as it
// came.
#pragma once

#include <string_view>

#include "common/known_words.h"
#include "common/lookup_table.h"
#include "converter/formats/gloss_writer.h"
#include "converter/reading/entry_cache.h"
#include "converter/reading/place_answers.h"
#include "converter/reading/spelling_cache.h"
#include "converter/word_tally.h"

namespace kvt {

// Whether the reader knows a word token: asked of the list once per
// dictionary entry or, for a word the dictionary lacks or drops, per spelling, then
// answered from a cache. The list folds case, as the word table does, so an
// entry's answer is that of each spelling that finds it.
class KnownCheck {
 public:
  // in_table: the renderings asked about lie where the word table keeps
  // them; else (a stage before may hand over copies, whose place says
  // nothing) every word is answered by its spelling.
  // table, when given (in_table), is the one the renderings come from: an
  // entry of its own is answered from its place in it, any other by the
  // rendering's address.
  explicit KnownCheck(const KnownWordList* known, bool in_table = true,
                      const LookupTable* table = nullptr)
      : known_(known), in_table_(in_table), places_(in_table ? table : nullptr) {}
  // rendering: the word's rendering, or null. An empty one (a word the
  // dictionary drops) may lie anywhere, so such a word is answered by its
  // spelling.
  bool knows(std::string_view word, const std::string_view* rendering) {
    if (!in_table_ || (rendering && rendering->empty())) return ask(word, nullptr);
    if (rendering) {
      const size_t place = places_.place(*rendering);
      if (place != places_.none()) {
        if (const std::optional<bool> kept = places_.get(place)) return *kept;
        return ask_place(word, place);
      }
      if (const std::optional<bool> kept = entries_.get(*rendering)) return *kept;
    }
    return ask(word, rendering);
  }

 private:
  // The answer of a word whose entry has none yet, or of a word the table
  // lacks: out of line, as it is seldom needed.
  bool ask(std::string_view word, const std::string_view* rendering);
  // The answer of a word whose entry at place has none yet.
  bool ask_place(std::string_view word, size_t place);

  const KnownWordList* known_;
  bool in_table_;
  PlaceAnswers places_;
  EntryCache entries_;
  SpellingCache spellings_;
};

class KnownFilter final : public GlossWriter {
 public:
  // known and next must outlive the filter; tally, when given, counts each
  // known token (WordTally::add_known); in_table as for KnownCheck.
  KnownFilter(const KnownWordList* known, GlossWriter* next, WordTally* tally = nullptr,
              bool in_table = true)
      : check_(known, in_table), next_(next), tally_(tally) {}

  void other(std::string_view bytes) override { next_->other(bytes); }
  void word(std::string_view word, const std::string_view* rendering) override;
  void known(std::string_view word) override { next_->known(word); }
  void line_end() override { next_->line_end(); }
  void finish() override { next_->finish(); }
  Status status() const override { return next_->status(); }

 private:
  KnownCheck check_;
  GlossWriter* next_;
  WordTally* tally_;
};

}  // namespace kvt
