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

// Whether a phrase that ends with word may rather be cut there by the text:
// a determiner may belong to the word behind it ("at all the books"), an
// object pronoun to the words behind it ("makes it possible").
bool ends_open(std::string_view word) { return is_determiner(word) || is_object_pronoun(word); }

// Whether a phrase that ends with last gives way to the word behind it: a
// phrasal verb to a preposition that makes another verb of it ("catch up
// with").
bool cut_before(std::string_view last, std::string_view next) {
  return is_particle(last) && makes_prepositional_verb(next);
}

// Whether words, a phrase's words, are a form of "be", a participle and "to":
// its "to" leads an object ("is used to the noise" 慣れる), whereas the same
// words before a verb are the verb's passive and an infinitive ("is used to
// file bugs").
template <typename Word>
bool participle_and_to(size_t n, Word word) {
  const std::string_view participle = n == 3 ? word(1) : std::string_view();
  return n == 3 && is_be_form(word(0)) && same_lower("to", word(2)) &&
         (ends_with_lower(participle, "ed") || ends_with_lower(participle, "en"));
}

// Whether next may be the object of a "to" that leads one rather than a
// verb behind an infinitive's "to": an -ing form, a determiner, a pronoun.
bool may_be_object(std::string_view next) {
  return ends_with_lower(next, "ing") || is_determiner(next) || is_object_pronoun(next);
}

bool capitalised(std::string_view word) {
  return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

// The most words held at once: the longest phrase and the word behind it.
constexpr size_t kMostHeld = kLongestPhrase + 1;

}  // namespace

PhraseJoiner::PhraseJoiner(const LookupTable* table, GlossWriter* next, PhraseRules rules)
    : table_(table), next_(next), rules_(rules), held_(kMostHeld) {}

void PhraseJoiner::other(std::string_view bytes) {
  if (count_ == 0) {
    if ((after_capital_ || after_be_) && bytes.find_first_not_of(' ') != std::string_view::npos) {
      after_capital_ = after_be_ = false;
    }
    return next_->other(bytes);
  }
  std::string& gap = at(count_ - 1).gap;
  gap += bytes;
  if (!may_join(gap)) settle(true);
}

void PhraseJoiner::line_end() {
  if (count_ == 0) {
    after_capital_ = false;
    return next_->line_end();
  }
  std::string& gap = at(count_ - 1).gap;
  gap += '\n';
  if (!may_join(gap)) settle(true);
}

void PhraseJoiner::word(std::string_view word, const std::string_view* rendering) {
  if (count_ > 0 && !joins(at(count_ - 1).gap)) settle(true);
  // Most words that begin phrases begin none with the word behind them: the
  // front word then goes at once, without holding this one.
  if (count_ == 1 && ends_phrases(word)) put_front();
  if (count_ == 0) {
    const std::optional<std::string_view> marks = table_.marks_after(word, &key_);
    if (!marks) {
      after_capital_ = capitalised(word);
      after_be_ = is_be_form(word);
      return next_->word(word, rendering);
    }
    hold(word, rendering);
    at(0).goes_on = true;
    at(0).marks = *marks;
    at(0).phrase.reset();
    known_ = 1;
  } else {
    hold(word, rendering);
  }
  settle(false);
}

bool PhraseJoiner::ends_phrases(std::string_view word) const {
  // One held word is held only while phrases begin with it (its marks known).
  return !LookupTable::may_go_on(at(0).marks, word) &&
         !(rules_.pronoun_between && is_object_pronoun(word));
}

void PhraseJoiner::finish() {
  settle(true);
  next_->finish();
}

void PhraseJoiner::hold(std::string_view word, const std::string_view* rendering) {
  Held& h = at(count_++);
  h.text.assign(word);
  h.found = rendering != nullptr;
  if (rendering) h.rendering.assign(*rendering);
  h.gap.clear();
}

std::string_view PhraseJoiner::join(size_t n) {
  key_.clear();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) key_ += ' ';
    key_ += at(i).text;
  }
  return key_;
}

void PhraseJoiner::know(size_t n) {
  for (; known_ < n; ++known_) {
    Held& last = at(known_);
    last.goes_on = false;
    last.phrase.reset();
    if (known_ == 0) {
      // One word is no phrase; whether one begins with it the memo tells.
      const std::optional<std::string_view> marks = table_.marks_after(last.text, &key_);
      last.goes_on = marks.has_value();
      last.marks = marks.value_or(std::string_view());
      continue;
    }
    // The filter of the words behind the shorter prefix spares most questions.
    const Held& before = at(known_ - 1);
    if (!before.goes_on || !LookupTable::may_go_on(before.marks, last.text)) continue;
    join(known_ + 1);
    key_ += ' ';
    const LookupMemo::PrefixAnswers answers = table_.marks_and_phrase(key_);
    last.goes_on = known_ + 1 < kLongestPhrase && answers.marks.has_value();
    last.marks = answers.marks.value_or(std::string_view());
    last.phrase = answers.phrase;
  }
}

bool PhraseJoiner::alive() {
  const size_t n = count_;
  if (n >= kMostHeld) return false;
  know(n);
  if (at(n - 1).goes_on) return true;
  if (rules_.pronoun_between && n == 2 && is_object_pronoun(at(1).text)) return true;
  // A particle behind the pronoun waits for the word that may cut it too.
  if (rules_.pronoun_between && n == 3 && is_object_pronoun(at(1).text) &&
      is_particle(at(2).text)) {
    return true;
  }
  // Whether a phrase ending with a determiner or a particle stands needs the
  // word behind it.
  const std::string_view last = at(n - 1).text;
  return n >= 2 && at(n - 1).phrase.has_value() &&
         (ends_open(last) || is_particle(last) || inside_name(n) ||
          participle_and_to(n, [this](size_t i) { return std::string_view(at(i).text); }));
}

bool PhraseJoiner::inside_name(size_t n) const {
  if (!after_capital_) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!capitalised(at(i).text)) return false;
  }
  return true;
}

bool PhraseJoiner::passive(size_t n) const {
  if (n != 2 || !after_be_ || ends_with_lower(at(0).text, "ing")) return false;
  const std::string_view last = at(1).text;
  return same_lower("by", last) ||
         (same_lower("in", last) && n < count_ && capitalised(at(n).text));
}

bool PhraseJoiner::stands(size_t n) const {
  const std::string_view last = at(n - 1).text;
  if (passive(n)) return false;
  if (n == count_) return true;
  if (participle_and_to(n, [this](size_t i) { return std::string_view(at(i).text); }) &&
      !may_be_object(at(n).text)) {
    return false;
  }
  if (cut_before(last, at(n).text)) return false;
  if (inside_name(n) && capitalised(at(n).text)) return false;
  return !ends_open(last) || is_clause_word(at(n).text);
}

PhraseJoiner::Match PhraseJoiner::best_match() {
  const size_t longest = std::min(count_, kLongestPhrase);
  know(longest);
  for (size_t n = longest; n >= 2; --n) {
    if (at(n - 1).phrase && stands(n)) return Match{n, *at(n - 1).phrase};
  }
  if (rules_.pronoun_between && count_ >= 3 && is_object_pronoun(at(1).text) &&
      is_particle(at(2).text) && (count_ == 3 || !cut_before(at(2).text, at(3).text))) {
    key_.assign(at(0).text).append(" ").append(at(2).text);
    if (const auto found = table_.find_phrase(key_)) return Match{3, *found};
  }
  return Match{};
}

void PhraseJoiner::settle(bool closed) {
  while (count_ > 0 && (closed || !alive())) put_front();
}

void PhraseJoiner::put_gap(std::string_view gap, bool inside_phrase) {
  for (size_t start = 0;;) {
    const size_t end = std::min(gap.find('\n', start), gap.size());
    const std::string_view bytes = gap.substr(start, end - start);
    if (!bytes.empty() && !(inside_phrase && end == gap.size())) next_->other(bytes);
    if (end == gap.size()) break;
    next_->line_end();
    start = end + 1;
  }
}

void PhraseJoiner::put_front() {
  const Match match = best_match();
  const size_t taken = std::max<size_t>(match.words, 1);
  if (match.words >= 2) {
    next_->word(join(taken), &match.rendering);
    // The blanks between the phrase's words go, its line ends stay behind it.
    for (size_t i = 0; i + 1 < taken; ++i) put_gap(at(i).gap, true);
  } else {
    const std::string_view rendering = at(0).rendering;
    next_->word(at(0).text, at(0).found ? &rendering : nullptr);
  }
  put_gap(at(taken - 1).gap, false);
  const std::string_view gap = at(taken - 1).gap;
  after_capital_ =
      capitalised(at(taken - 1).text) && gap.find_first_not_of(' ') == std::string::npos;
  after_be_ = is_be_form(at(taken - 1).text) && may_join(gap);
  // The words behind may begin phrases of their own: they are the front now.
  first_ = place(taken);
  count_ -= taken;
  known_ = 0;
}

}  // namespace kvt
