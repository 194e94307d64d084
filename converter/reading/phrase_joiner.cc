#include "converter/reading/phrase_joiner.h"

#include <algorithm>
#include <utility>

#include "common/dictionary.h"
#include "converter/reading/phrase_words.h"

namespace kvt {

namespace {

// Whether gap, bytes between two words, may still join them once more bytes
// follow: blanks, and at most a line end behind them.
bool may_join(std::string_view gap) {
  const size_t blanks = gap.find_first_not_of(' ');
  return blanks == std::string_view::npos || gap.substr(blanks) == "\n";
}

// Whether gap joins the words around it: one blank, or a line end with only
// blanks before it.
bool joins(std::string_view gap) {
  return gap == " " || (!gap.empty() && gap.back() == '\n' && may_join(gap));
}

}  // namespace

PhraseJoiner::PhraseJoiner(const LookupTable* table, std::unique_ptr<GlossWriter> next,
                           PhraseRules rules)
    : table_(table), next_(std::move(next)), rules_(rules) {}

void PhraseJoiner::other(std::string_view bytes) {
  if (held_.empty()) return next_->other(bytes);
  held_.back().gap += bytes;
  if (!may_join(held_.back().gap)) resolve();
}

void PhraseJoiner::line_end() {
  if (held_.empty()) return next_->line_end();
  held_.back().gap += '\n';
  if (!may_join(held_.back().gap)) resolve();
}

void PhraseJoiner::word(std::string_view word, const std::string_view* rendering) {
  if (held_.empty()) {
    key_.assign(word);
    key_ += ' ';
    if (!table_->phrase_goes_on(key_)) return next_->word(word, rendering);
  } else if (!joins(held_.back().gap)) {
    resolve();
    return this->word(word, rendering);
  }
  hold(word, rendering);
  if (!wants_more()) resolve();
}

void PhraseJoiner::finish() {
  while (!held_.empty()) resolve();
  next_->finish();
}

void PhraseJoiner::hold(std::string_view word, const std::string_view* rendering) {
  Held& h = held_.emplace_back();
  h.text.assign(word);
  h.found = rendering != nullptr;
  if (rendering) h.rendering.assign(*rendering);
}

std::string_view PhraseJoiner::join(size_t first, size_t n) {
  key_.clear();
  for (size_t i = first; i < first + n; ++i) {
    if (i > first) key_ += ' ';
    key_ += held_[i].text;
  }
  return key_;
}

bool PhraseJoiner::wants_more() {
  const size_t n = held_.size();
  if (n > kLongestPhrase) return false;  // the word behind the longest phrase is in
  if (n < kLongestPhrase) {
    join(0, n);
    key_ += ' ';
    if (table_->phrase_goes_on(key_)) return true;
  }
  if (rules_.pronoun_between && n == 2 && is_object_pronoun(held_[1].text)) return true;
  // Whether a phrase ending with a determiner stands needs the word behind it.
  return is_determiner(held_.back().text) && table_->find_phrase(join(0, n));
}

bool PhraseJoiner::stands(size_t n) const {
  return !is_determiner(held_[n - 1].text) || n == held_.size() || is_clause_word(held_[n].text);
}

PhraseJoiner::Match PhraseJoiner::best_match() {
  Match best;
  for (size_t n = std::min(held_.size(), kLongestPhrase); n >= 2 && best.words == 0; --n) {
    if (const auto found = table_->find_phrase(join(0, n)); found && stands(n)) {
      best = Match{n, *found, false};
    }
  }
  if (best.words < 3 && rules_.pronoun_between && held_.size() >= 3 &&
      is_object_pronoun(held_[1].text) && is_particle(held_[2].text)) {
    key_.assign(held_[0].text).append(" ").append(held_[2].text);
    if (const auto found = table_->find_phrase(key_)) best = Match{3, *found, true};
  }
  return best;
}

void PhraseJoiner::put_gap(std::string_view gap, bool inside_phrase) {
  for (size_t start = 0; start <= gap.size();) {
    const size_t end = std::min(gap.find('\n', start), gap.size());
    const std::string_view bytes = gap.substr(start, end - start);
    if (!bytes.empty() && !(inside_phrase && end == gap.size())) other(bytes);
    if (end == gap.size()) break;
    line_end();
    start = end + 1;
  }
}

void PhraseJoiner::resolve() {
  const Match match = best_match();
  std::vector<Held> held = std::move(held_);
  held_.clear();
  size_t taken = 1;
  if (match.words >= 2) {
    taken = match.words;
    key_.clear();
    for (size_t i = 0; i < taken; ++i) key_.append(i > 0 ? " " : "").append(held[i].text);
    next_->word(key_, &match.rendering);
    // The blanks between the phrase's words go, its line ends stay behind it.
    for (size_t i = 0; i + 1 < taken; ++i) put_gap(held[i].gap, true);
  } else {
    const std::string_view rendering = held[0].rendering;
    next_->word(held[0].text, held[0].found ? &rendering : nullptr);
  }
  put_gap(held[taken - 1].gap, false);
  // The words behind may begin phrases of their own.
  for (size_t i = taken; i < held.size(); ++i) {
    const std::string_view rendering = held[i].rendering;
    word(held[i].text, held[i].found ? &rendering : nullptr);
    put_gap(held[i].gap, false);
  }
}

}  // namespace kvt
