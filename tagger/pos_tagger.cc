#include "tagger/pos_tagger.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kvt {

namespace {

using T = PennTag;

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || is_upper(c); }

// A word that no lexicon lists is rarer under every tag than most listed
// ones: these are the logarithms of P(word | tag) it is given.
constexpr float kLikely = -10.0f, kLess = -11.5f, kUnlikely = -13.0f;

struct EndingRule {
  std::string_view ending;
  std::array<Emission, 3> tags;
  size_t size;
};

// The endings of English words, longest first where one contains another.
constexpr EndingRule kEndingRules[] = {
    {"ing", {{{T::kVBG, kLikely}, {T::kNN, kLess}, {T::kJJ, kUnlikely}}}, 3},
    {"ed", {{{T::kVBN, kLikely}, {T::kVBD, kLikely}, {T::kJJ, kLess}}}, 3},
    {"ly", {{{T::kRB, kLikely}, {T::kJJ, kUnlikely}}}, 2},
    {"tion", {{{T::kNN, kLikely}}}, 1},
    {"sion", {{{T::kNN, kLikely}}}, 1},
    {"ment", {{{T::kNN, kLikely}}}, 1},
    {"ness", {{{T::kNN, kLikely}}}, 1},
    {"ity", {{{T::kNN, kLikely}}}, 1},
    {"ism", {{{T::kNN, kLikely}}}, 1},
    {"ist", {{{T::kNN, kLikely}}}, 1},
    {"ous", {{{T::kJJ, kLikely}}}, 1},
    {"ful", {{{T::kJJ, kLikely}}}, 1},
    {"less", {{{T::kJJ, kLikely}}}, 1},
    {"able", {{{T::kJJ, kLikely}, {T::kNN, kUnlikely}}}, 2},
    {"ible", {{{T::kJJ, kLikely}}}, 1},
    {"ive", {{{T::kJJ, kLikely}, {T::kNN, kUnlikely}}}, 2},
    {"ic", {{{T::kJJ, kLikely}, {T::kNN, kUnlikely}}}, 2},
    {"al", {{{T::kJJ, kLikely}, {T::kNN, kLess}}}, 2},
    {"ize", {{{T::kVB, kLikely}, {T::kVBP, kLess}}}, 2},
    {"ise", {{{T::kVB, kLikely}, {T::kVBP, kLess}, {T::kNN, kLess}}}, 3},
    {"ss", {{{T::kNN, kLikely}}}, 1},
    {"us", {{{T::kNN, kLikely}}}, 1},
    {"s", {{{T::kNNS, kLikely}, {T::kVBZ, kLess}}}, 2},
    {"er", {{{T::kNN, kLikely}, {T::kJJR, kUnlikely}}}, 2},
    {"est", {{{T::kJJS, kLess}, {T::kNN, kLess}}}, 2},
};

// How much less likely than a capitalised word's likeliest tag its being a
// name is taken to be.
constexpr float kNameMargin = -3.0f;

// The same for a known word in capitals only among words in lower case: a
// name ("the NOTICE file") no more often than a stressed word, so that the
// tags around it decide. Beside capitals it is a heading's, no name.
constexpr float kCapitalsNameMargin = 0.0f;

// How much less likely than a word's likeliest tag (in nats) a tag may be
// and still be tried.
constexpr float kBeam = 5.0f;

// How much likelier a name is for a word of a run of capitalised words.
constexpr float kNameRunBonus = 2.0f;

// The longest word looked up in the lexicon: its longest words are shorter.
constexpr size_t kLongestKnown = 64;

// The lower-case form of word in *buffer, when it is short enough to be known.
std::string_view lower(std::string_view word, std::array<char, kLongestKnown>* buffer) {
  const size_t n = std::min(word.size(), buffer->size());
  for (size_t i = 0; i < n; ++i) {
    (*buffer)[i] = is_upper(word[i]) ? static_cast<char>(word[i] | 0x20) : word[i];
  }
  return std::string_view(buffer->data(), n);
}

bool equal_lower(std::string_view word, std::string_view lower_word) {
  if (word.size() != lower_word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if ((is_upper(word[i]) ? (word[i] | 0x20) : word[i]) != lower_word[i]) return false;
  }
  return true;
}

// Two or more letters, all capitals (digits may stand among them).
bool all_capitals(std::string_view word) {
  size_t letters = 0;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') return false;
    letters += is_upper(c);
  }
  return letters > 1;
}

bool ends_lower(std::string_view word, std::string_view ending) {
  return word.size() >= ending.size() &&
         equal_lower(word.substr(word.size() - ending.size()), ending);
}

// Adds to *tags the name that a known word capitalised inside a sentence may
// be: margin less likely than the word's likeliest tag (known, sorted best
// first), as the lexicon was drawn from text in both cases; a plural's name
// is a plural's (NNPS). A function word ("You") is no name: the caller
// leaves it.
// Makes tag one of *tags at log_p at least, in place of the last when
// they are full.
void add_at_least(PennTag tag, float log_p, TagChoices* tags) {
  Emission* const first = tags->tags.data();
  Emission* const last = first + tags->size;
  Emission* own = std::find_if(first, last, [&](const Emission& e) { return e.tag == tag; });
  if (own != last) {
    own->log_p = std::max(own->log_p, log_p);
  } else if (tags->size < TagChoices::kMost) {
    tags->add(tag, log_p);
  } else {
    tags->tags[TagChoices::kMost - 1] = {tag, log_p};
  }
}

void add_name(std::span<const Emission> known, float margin, TagChoices* tags) {
  const bool plural = std::any_of(known.begin(), known.end(), [](const Emission& e) {
    return e.tag == T::kNNS || e.tag == T::kNNPS;
  });
  add_at_least(plural ? T::kNNPS : T::kNNP, known[0].log_p - margin, tags);
}

bool is_word(std::string_view token) { return !token.empty() && is_letter(token[0]); }

// Whether token i is a part of words joined by hyphens ("royalty-free",
// "third-party"): such a word modifies a noun, as an adjective does.
bool hyphen_joined(std::span<const std::string_view> tokens, size_t i) {
  return (i >= 2 && tokens[i - 1] == "-" && is_word(tokens[i - 2])) ||
         (i + 2 < tokens.size() && tokens[i + 1] == "-" && is_word(tokens[i + 2]));
}

// The adverb that "here", "there" or "where" makes with a preposition
// behind it ("hereby", "therein", "whereupon"): RB, or WRB for "where".
std::optional<PennTag> pointing_adverb(std::string_view word) {
  constexpr std::string_view kPrepositions[] = {"after", "at",   "before", "by", "for",
                                                "from",  "in",   "of",     "on", "to",
                                                "under", "upon", "with"};
  // Most words start with none of the three: one letter tells which to try.
  const char first = word.empty() ? '\0' : static_cast<char>(word[0] | 0x20);
  const std::string_view head = first == 'h' ? "here" : first == 't' ? "there" : "where";
  if ((first != 'h' && first != 't' && first != 'w') || word.size() <= head.size() ||
      !equal_lower(word.substr(0, head.size()), head)) {
    return std::nullopt;
  }
  const std::string_view rest = word.substr(head.size());
  for (const std::string_view p : kPrepositions) {
    if (equal_lower(rest, p)) return first == 'w' ? T::kWRB : T::kRB;
  }
  return std::nullopt;
}

}  // namespace

TagChoices unknown_word_tags(std::string_view word, bool sentence_start) {
  TagChoices tags;
  if (word.empty() || is_digit(word[0])) {
    tags.add(T::kCD, 0.0f);
    return tags;
  }
  // The one contraction written as one word; the lexicon has its parts.
  if (equal_lower(word, "cannot")) {
    tags.add(T::kMD, kLikely);
    return tags;
  }
  if (const std::optional<PennTag> adverb = pointing_adverb(word)) {
    tags.add(*adverb, kLikely);
    return tags;
  }
  const bool capital = is_upper(word[0]);
  if (capital && !sentence_start) {
    const bool plural = word.size() > 3 && word.back() == 's' && !is_upper(word[word.size() - 2]);
    if (plural) {
      tags.add(T::kNNPS, kLess);
      tags.add(T::kNNP, kLess);
    } else {
      tags.add(T::kNNP, kLikely - 1.0f);
    }
    return tags;
  }
  if (std::any_of(word.begin(), word.end(), is_digit)) {
    tags.add(T::kNN, kLikely);
    tags.add(T::kCD, kLess);
    tags.add(T::kNNP, kLess);
    return tags;
  }
  for (const EndingRule& rule : kEndingRules) {
    if (word.size() > rule.ending.size() + 1 && ends_lower(word, rule.ending)) {
      for (size_t i = 0; i < rule.size; ++i) tags.add(rule.tags[i].tag, rule.tags[i].log_p);
      if (capital) tags.add(T::kNNP, kLess);
      return tags;
    }
  }
  tags.add(T::kNN, kLikely);
  tags.add(T::kJJ, kLess);
  tags.add(T::kVB, kUnlikely);
  tags.add(T::kNNP, capital ? kLikely : kUnlikely);
  return tags;
}

TagChoices PosTagger::candidates(std::span<const std::string_view> tokens, size_t i,
                                 bool sentence_start) {
  // Capitals beside capitals are a heading's, no name's.
  const bool in_heading =
      all_capitals(tokens[i]) && ((i > 0 && all_capitals(tokens[i - 1])) ||
                                  (i + 1 < tokens.size() && all_capitals(tokens[i + 1])));
  // The memo keeps a token's own tags, which depend on it and its sentence
  // start alone; a heading's and a hyphen's neighbours are weighed here.
  TagChoices tags;
  if (in_heading) {
    tags = word_candidates(tokens[i], sentence_start, true);
  } else if (const TagChoices* known = memo_.find(tokens[i], sentence_start)) {
    tags = *known;
  } else {
    tags = word_candidates(tokens[i], sentence_start, false);
    memo_.put(tokens[i], sentence_start, tags);
  }
  if (is_word(tokens[i]) && hyphen_joined(tokens, i)) {
    float best = tags.tags[0].log_p;
    for (const Emission& e : tags) best = std::max(best, e.log_p);
    add_at_least(T::kJJ, best, &tags);
  }
  return tags;
}

TagChoices PosTagger::word_candidates(std::string_view token, bool sentence_start,
                                      bool in_heading) const {
  TagChoices tags;
  if (token.empty() || !(is_letter(token[0]) || is_digit(token[0]))) {
    tags.add(T::kPunc, 0.0f);
    return tags;
  }
  if (is_digit(token[0])) {
    tags.add(T::kCD, 0.0f);
    return tags;
  }
  std::array<char, kLongestKnown> buffer;
  const std::span<const Emission> known = token.size() <= kLongestKnown
                                              ? model_.emissions(lower(token, &buffer))
                                              : std::span<const Emission>();
  // The likeliest first, so that those cut off are the least likely.
  std::array<Emission, 16> sorted;
  size_t n = 0;
  // The lexicon's words are in lower case, its names among them: a word
  // written in lower case is no name, and one it knows only as a name is
  // as good as unknown.
  const bool lower_case = !is_upper(token[0]);
  for (const Emission& e : known) {
    // A damaged compiled model may hold a tag outside the set.
    if (n < sorted.size() && static_cast<int>(e.tag) < kPennTags &&
        !(lower_case && is_proper_noun(e.tag))) {
      sorted[n++] = e;
    }
  }
  if (n == 0) return unknown_word_tags(token, sentence_start);
  // A word has a few tags: sorting them by insertion is the quickest.
  for (size_t i = 1; i < n; ++i) {
    const Emission e = sorted[i];
    size_t j = i;
    for (; j > 0 && sorted[j - 1].log_p < e.log_p; --j) sorted[j] = sorted[j - 1];
    sorted[j] = e;
  }
  // A tag far less likely for the word than its likeliest is never chosen
  // in practice: leaving it out keeps the search short.
  for (size_t i = 0; i < n && sorted[i].log_p >= sorted[0].log_p - kBeam; ++i) {
    tags.add(sorted[i].tag, sorted[i].log_p);
  }
  if (is_upper(token[0]) && !sentence_start && !in_heading && !is_closed_class(sorted[0].tag)) {
    add_name(std::span<const Emission>(sorted.data(), n),
             all_capitals(token) ? kCapitalsNameMargin : kNameMargin, &tags);
  }
  return tags;
}

void PosTagger::tag(std::span<const std::string_view> tokens, std::vector<PennTag>* tags) {
  const size_t n = tokens.size();
  tags->assign(n, T::kPunc);
  if (n == 0) return;
  // Two punctuation marks stand before the sentence: positions 0 and 1.
  choices_.resize(n + 2);
  choices_[0] = choices_[1] = TagChoices();
  choices_[0].add(T::kPunc, 0.0f);
  choices_[1].add(T::kPunc, 0.0f);
  bool start = true;
  capitalised_.assign(n + 1, false);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view t = tokens[i];
    choices_[i + 2] = candidates(tokens, i, start);
    capitalised_[i] = !start && !t.empty() && is_upper(t[0]) && !all_capitals(t);
    if (!t.empty() && (is_letter(t[0]) || is_digit(t[0]))) {
      start = false;
    } else if (t == "." || t == "?" || t == "!" || t == ":") {
      start = true;
    }
  }
  // Capitalised words side by side inside a sentence ("the Free Software
  // Foundation") are a name's more surely than one alone.
  for (size_t i = 0; i < n; ++i) {
    if (!capitalised_[i] || !((i > 0 && capitalised_[i - 1]) || capitalised_[i + 1])) continue;
    for (size_t c = 0; c < choices_[i + 2].size; ++c) {
      Emission& e = choices_[i + 2].tags[c];
      if (is_proper_noun(e.tag)) e.log_p += kNameRunBonus;
    }
  }
  constexpr size_t K = TagChoices::kMost;
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  // Positions 0 and 1 are the marks before the sentence; the search writes
  // the rest.
  score_.resize((n + 2) * K * K);
  from_.resize((n + 2) * K * K);
  std::fill(score_.begin(), score_.begin() + 2 * K * K, kNone);
  std::fill(from_.begin(), from_.begin() + 2 * K * K, 0);
  score_[(1 * K + 0) * K + 0] = 0.0f;
  for (size_t i = 2; i < n + 2; ++i) {
    const TagChoices& zs = choices_[i - 2];
    const TagChoices& as = choices_[i - 1];
    const TagChoices& bs = choices_[i];
    const float* before = score_.data() + (i - 1) * K * K;
    // Only the pairs of the two tokens' choices are written, and only they
    // are read. The scores are stored one by one where the next position
    // reads them one by one: the processor hands each on from its store.
    float* score = score_.data() + i * K * K;
    uint16_t* from = from_.data() + i * K * K;
    for (size_t a = 0; a < as.size; ++a) {
      const PennTag ta = as.tags[a].tag;
      for (size_t b = 0; b < bs.size; ++b) {
        const PennTag tb = bs.tags[b].tag;
        float best = kNone;
        uint16_t best_z = 0;
        // A pair never reached scores kNone, and kNone plus a transition is
        // kNone, which beats nothing: it needs no test of its own, which
        // the processor would mispredict.
        for (size_t z = 0; z < zs.size; ++z) {
          const float s = before[z * K + a] + model_.transition(zs.tags[z].tag, ta, tb);
          best_z = s > best ? static_cast<uint16_t>(z) : best_z;
          best = s > best ? s : best;
        }
        score[a * K + b] = best == kNone ? kNone : best + bs.tags[b].log_p;
        from[a * K + b] = best_z;
      }
    }
  }
  size_t a = 0, b = 0;
  for (size_t x = 0; x < choices_[n].size; ++x) {
    for (size_t y = 0; y < choices_[n + 1].size; ++y) {
      if (score_[((n + 1) * K + x) * K + y] > score_[((n + 1) * K + a) * K + b]) {
        a = x;
        b = y;
      }
    }
  }
  for (size_t i = n + 1; i >= 2; --i) {
    (*tags)[i - 2] = choices_[i].tags[b].tag;
    const size_t z = from_[(i * K + a) * K + b];
    b = a;
    a = z;
  }
}

}  // namespace kvt
