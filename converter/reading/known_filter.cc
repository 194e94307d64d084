#include "converter/reading/known_filter.h"

namespace kvt {

bool KnownCheck::ask(std::string_view word, const std::string_view* rendering) {
  if (!rendering) {
    if (const std::optional<bool> kept = spellings_.get(word)) return *kept;
  }
  const bool known = known_->knows(word);
  if (rendering) {
    entries_.put(*rendering, known);
  } else {
    spellings_.put(word, known);
  }
  return known;
}

bool KnownCheck::ask_place(std::string_view word, size_t place) {
  const bool known = known_->knows(word);
  places_.put(place, known);
  return known;
}

void KnownFilter::word(std::string_view word, const std::string_view* rendering) {
  if (!check_.knows(word, rendering)) {
    next_->word(word, rendering);
    return;
  }
  if (tally_) tally_->add_known(rendering != nullptr);
  next_->known(word);
}

}  // namespace kvt
