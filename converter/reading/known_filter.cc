#include "converter/reading/known_filter.h"

namespace kvt {

bool KnownFilter::knows(std::string_view word) {
  if (const std::optional<bool> kept = answers_.get(word)) return *kept;
  const bool known = known_->knows(word);
  answers_.put(word, known);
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
