#include "converter/word_tally.h"

#include <algorithm>

#include "common/console.h"
#include "common/dictionary.h"

namespace kvt {

void WordTally::add_unknown(std::string_view word) {
  std::string lower(word);
  lower_ascii(&lower);
  ++unknown_[lower];
}

void WordTally::merge(const WordTally& other) {
  tokens_ += other.tokens_;
  found_ += other.found_;
  for (const auto& [word, count] : other.unknown_) unknown_[word] += count;
}

std::vector<std::pair<std::string, size_t>> WordTally::unknown_by_count() const {
  std::vector<std::pair<std::string, size_t>> words(unknown_.begin(), unknown_.end());
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return words;
}

std::string with_thousands(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string WordTally::summary() const {
  // A share of no tokens would read as a dictionary that found everything.
  if (tokens_ == 0) return "no words to look up";
  const double percent = 100.0 * static_cast<double>(found_) / static_cast<double>(tokens_);
  std::string line = with_thousands(found_) + " of " + with_thousands(tokens_) +
                     " word tokens found (" + strprintf("%.1f", percent) + " %)";
  if (keep_unknown_) {
    line += "; " + with_thousands(unknown_.size()) + " distinct word" +
            (unknown_.size() == 1 ? "" : "s") + " unknown";
  }
  return line;
}

}  // namespace kvt
