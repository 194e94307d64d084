// The graded replacement: the replacement that keeps the words the reader
// knows as they stand, on the replacement's own path (in a file of its own,
// so that its pass does not crowd the others' out of the compiler's inlining).
#pragma once

#include <cstddef>

#include "common/known_words.h"
#include "common/line_store.h"
#include "common/lookup_table.h"
#include "converter/io/output_stream.h"
#include "converter/line_converter.h"
#include "converter/progress.h"
#include "converter/reading/known_filter.h"
#include "converter/word_tally.h"

namespace kvt {

// The graded replacement: a word the reader knows stays as it stands, every
// other found word becomes its rendering. The same bytes as the replace
// writer behind a KnownFilter, on the replacement's own faster path.
class GradedReplaceSink : public ReplaceSink {
 public:
  // known must outlive the sink; tally, when given, counts the known tokens;
  // table, when given, is the one the renderings come from (and outlives
  // the sink): its entries are answered from their places in it.
  GradedReplaceSink(OutputStream* out, const KnownWordList* known, WordTally* tally,
                    const LookupTable* table = nullptr)
      : ReplaceSink(out), check_(known, true, table), tally_(tally) {}
  // written is the rendering when there is one, else the word; as_is the word.
  // Inlined into the pass, with one write, as the plain replacement's word() is.
  [[gnu::always_inline]] void word(std::string_view word, const std::string_view* rendering,
                                   PaddedView written, PaddedView as_is) {
    out_->write_padded(kept(word, rendering) ? as_is : written);
  }

 private:
  // Whether a found word stays as it stands. A word the dictionary lacks goes
  // out as it stands, known or not: it is asked about only to be counted.
  [[gnu::always_inline]] bool kept(std::string_view word, const std::string_view* rendering) {
    if (!rendering) {
      if (tally_) [[unlikely]]
        count_lacking(word);
      return false;
    }
    if (!check_.knows(word, rendering)) return false;
    if (tally_) tally_->add_known(true);
    return true;
  }
  // Counts a word the dictionary lacks when the reader knows it.
  void count_lacking(std::string_view word);

  KnownCheck check_;
  WordTally* tally_;
};

// convert_lines() with a GradedReplaceSink into out.
size_t convert_graded_lines(LineReader* lines, size_t w, const LookupTable& lookup,
                            OutputStream* out, const KnownWordList* known, WordTally* tally,
                            ProgressCount* progress, GluedWords glued, bool utf8);

}  // namespace kvt
