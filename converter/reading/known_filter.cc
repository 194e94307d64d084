#include "converter/reading/known_filter.h"

namespace kvt {

namespace {

// The most spellings whose answer is kept: beyond them (a text of random
// letters) each is asked again, so that memory stays bounded.
constexpr size_t kMostAnswers = size_t{1} << 18;

}  // namespace

bool KnownFilter::knows(std::string_view word) {
  const auto kept = answers_.find(word);
  if (kept != answers_.end()) return kept->second;
  const bool known = known_->knows(word);
  if (answers_.size() < kMostAnswers) answers_.emplace(word, known);
  return known;
}

void KnownFilter::word(std::string_view word, const std::string_view* rendering) {
  if (!knows(word)) {
    next_->word(word, rendering);
    return;
  }
  if (tally_) tally_->add_known(rendering != nullptr);
  next_->known(word);
}

}  // namespace kvt
