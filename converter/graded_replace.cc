#include "converter/graded_replace.h"

namespace kvt {

void GradedReplaceSink::count_lacking(std::string_view word) {
  if (check_.knows(word, nullptr)) tally_->add_known(false);
}

size_t convert_graded_lines(LineReader* lines, size_t w, const LookupTable& lookup,
                            OutputStream* out, const KnownWordList* known, WordTally* tally,
                            ProgressCount* progress, GluedWords glued, bool utf8) {
  GradedReplaceSink sink(out, known, tally, &lookup);
  return convert_lines(lines, w, lookup, &sink, *out, tally, progress, glued, utf8);
}

}  // namespace kvt
