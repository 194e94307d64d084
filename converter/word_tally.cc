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
  known_ += other.known_;
  known_found_ += other.known_found_;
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

namespace {

std::string share(size_t part, size_t whole) {
  return with_thousands(part) + " (" +
         strprintf("%.1f", 100.0 * static_cast<double>(part) / static_cast<double>(whole)) + " %)";
}

}  // namespace

std::string WordTally::reading_summary() const {
  if (tokens_ == 0) return "";
  const size_t glossed = found_ - known_found_;
  const size_t unknown = tokens_ - found_ - (known_ - known_found_);
  const size_t covered = known_ + glossed;
  // Compared in whole tokens, so that 94.96 % does not pass as 95 %.
  auto reached = [&](size_t percent) {
    return covered * 100 >= tokens_ * percent ? "reached" : "not reached";
  };
  return "known " + share(known_, tokens_) + ", glossed " + share(glossed, tokens_) + ", unknown " +
         share(unknown, tokens_) + " of the word tokens\n" + "known + glossed " +
         strprintf("%.1f", 100.0 * static_cast<double>(covered) / static_cast<double>(tokens_)) +
         " %: adequate reading (95 %) " + reached(95) + ", comfortable reading (98 %) " +
         reached(98) + "\n";
}

}  // namespace kvt
