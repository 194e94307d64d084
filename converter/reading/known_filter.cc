#include "converter/reading/known_filter.h"

namespace kvt {

void KnownFilter::word(std::string_view word, const std::string_view* rendering) {
  if (!check_.knows(word, rendering)) {
    next_->word(word, rendering);
    return;
  }
  if (tally_) tally_->add_known(rendering != nullptr);
  next_->known(word);
}

}  // namespace kvt
