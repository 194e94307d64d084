#include "tagger/pos_tagger.h"

#include <algorithm>
#include <limits>
#include <string>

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
  std::vector<Emission> tags;
};

// The endings of English words, longest first where one contains another.
const std::vector<EndingRule>& ending_rules() {
  static const std::vector<EndingRule> kRules = {
      {"ing", {{T::kVBG, kLikely}, {T::kNN, kLess}, {T::kJJ, kUnlikely}}},
      {"ed", {{T::kVBN, kLikely}, {T::kVBD, kLikely}, {T::kJJ, kLess}}},
      {"ly", {{T::kRB, kLikely}, {T::kJJ, kUnlikely}}},
      {"tion", {{T::kNN, kLikely}}},
      {"sion", {{T::kNN, kLikely}}},
      {"ment", {{T::kNN, kLikely}}},
      {"ness", {{T::kNN, kLikely}}},
      {"ity", {{T::kNN, kLikely}}},
      {"ism", {{T::kNN, kLikely}}},
      {"ist", {{T::kNN, kLikely}}},
      {"ous", {{T::kJJ, kLikely}}},
      {"ful", {{T::kJJ, kLikely}}},
      {"less", {{T::kJJ, kLikely}}},
      {"able", {{T::kJJ, kLikely}, {T::kNN, kUnlikely}}},
      {"ible", {{T::kJJ, kLikely}}},
      {"ive", {{T::kJJ, kLikely}, {T::kNN, kUnlikely}}},
      {"ic", {{T::kJJ, kLikely}, {T::kNN, kUnlikely}}},
      {"al", {{T::kJJ, kLikely}, {T::kNN, kLess}}},
      {"ize", {{T::kVB, kLikely}, {T::kVBP, kLess}}},
      {"ise", {{T::kVB, kLikely}, {T::kVBP, kLess}, {T::kNN, kLess}}},
      {"ss", {{T::kNN, kLikely}}},
      {"us", {{T::kNN, kLikely}}},
      {"s", {{T::kNNS, kLikely}, {T::kVBZ, kLess}}},
      {"er", {{T::kNN, kLikely}, {T::kJJR, kUnlikely}}},
      {"est", {{T::kJJS, kLess}, {T::kNN, kLess}}},
  };
  return kRules;
}

std::string lower(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (is_upper(c)) c = static_cast<char>(c | 0x20);
  }
  return s;
}

// How much less likely than a capitalised word's likeliest tag its being a
// name is taken to be.
constexpr float kNameMargin = 0.0f;

// The most candidates a token keeps: enough for every tag a word really
// takes, few enough to keep the search short.
constexpr size_t kMostCandidates = 5;

}  // namespace

std::vector<Emission> unknown_word_tags(std::string_view word, bool sentence_start) {
  if (word.empty() || is_digit(word[0])) return {{T::kCD, 0.0f}};
  // The one contraction written as one word; the lexicon has its parts.
  if (lower(word) == "cannot") return {{T::kMD, kLikely}};
  const bool capital = is_upper(word[0]);
  if (capital && !sentence_start) {
    const bool plural = word.size() > 3 && word.back() == 's' && !is_upper(word[word.size() - 2]);
    if (plural) return {{T::kNNPS, kLess}, {T::kNNP, kLess}};
    return {{T::kNNP, kLikely - 1.0f}};
  }
  const std::string low = lower(word);
  if (std::any_of(word.begin(), word.end(), is_digit)) {
    return {{T::kNN, kLikely}, {T::kCD, kLess}, {T::kNNP, kLess}};
  }
  for (const EndingRule& rule : ending_rules()) {
    if (low.size() > rule.ending.size() + 1 && low.ends_with(rule.ending)) {
      std::vector<Emission> tags = rule.tags;
      if (capital) tags.push_back({T::kNNP, kLess});
      return tags;
    }
  }
  std::vector<Emission> tags = {{T::kNN, kLikely}, {T::kJJ, kLess}, {T::kVB, kUnlikely}};
  tags.push_back({T::kNNP, capital ? kLikely : kUnlikely});
  return tags;
}

std::vector<Emission> PosTagger::candidates(std::string_view token, bool sentence_start) const {
  if (token.empty() || !(is_letter(token[0]) || is_digit(token[0]))) return {{T::kPunc, 0.0f}};
  if (is_digit(token[0])) return {{T::kCD, 0.0f}};
  std::vector<Emission> tags = model_.emissions(lower(token));
  if (tags.empty()) {
    tags = unknown_word_tags(token, sentence_start);
  } else if (is_upper(token[0]) && !sentence_start) {
    // A capital inside a sentence makes a name about as likely as the
    // word's likeliest tag: the lexicon was drawn from text in both cases.
    float best = tags[0].log_p;
    for (const Emission& e : tags) best = std::max(best, e.log_p);
    auto name =
        std::find_if(tags.begin(), tags.end(), [](const Emission& e) { return e.tag == T::kNNP; });
    if (name == tags.end()) {
      tags.push_back({T::kNNP, best - kNameMargin});
    } else {
      name->log_p = std::max(name->log_p, best - kNameMargin);
    }
  }
  std::sort(tags.begin(), tags.end(),
            [](const Emission& a, const Emission& b) { return a.log_p > b.log_p; });
  if (tags.size() > kMostCandidates) tags.resize(kMostCandidates);
  return tags;
}

std::vector<PennTag> PosTagger::tag(const std::vector<std::string_view>& tokens) const {
  const size_t n = tokens.size();
  std::vector<std::vector<Emission>> cands(n);
  bool start = true;
  for (size_t i = 0; i < n; ++i) {
    cands[i] = candidates(tokens[i], start);
    const std::string_view t = tokens[i];
    if (!t.empty() && (is_letter(t[0]) || is_digit(t[0]))) {
      start = false;
    } else if (t == "." || t == "?" || t == "!" || t == ":") {
      start = true;
    }
  }
  // score[i][a * k + b]: the best log probability of tokens 0..i with token
  // i-1 taking its a-th candidate and token i its b-th; from[i] the choice of
  // token i-2 that gave it. Before the first token stand two punctuation marks.
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  const std::vector<Emission> edge = {{T::kPunc, 0.0f}};
  auto at = [&](size_t i) -> const std::vector<Emission>& { return i < 2 ? edge : cands[i - 2]; };
  // Positions shifted by two: 0 and 1 are the marks before the sentence.
  std::vector<std::vector<float>> score(n + 2);
  std::vector<std::vector<uint8_t>> from(n + 2);
  score[1] = {0.0f};
  for (size_t i = 2; i < n + 2; ++i) {
    const auto& zs = at(i - 2);
    const auto& as = at(i - 1);
    const auto& bs = at(i);
    score[i].assign(as.size() * bs.size(), kNone);
    from[i].assign(as.size() * bs.size(), 0);
    for (size_t a = 0; a < as.size(); ++a) {
      for (size_t b = 0; b < bs.size(); ++b) {
        float best = kNone;
        uint8_t best_z = 0;
        for (size_t z = 0; z < zs.size(); ++z) {
          const float prev = score[i - 1][z * as.size() + a];
          if (prev == kNone) continue;
          const float s = prev + model_.transition(zs[z].tag, as[a].tag, bs[b].tag);
          if (s > best) {
            best = s;
            best_z = static_cast<uint8_t>(z);
          }
        }
        if (best == kNone) continue;
        score[i][a * bs.size() + b] = best + bs[b].log_p;
        from[i][a * bs.size() + b] = best_z;
      }
    }
  }
  std::vector<PennTag> tags(n);
  if (n == 0) return tags;
  const auto& last = at(n + 1);
  const size_t width = last.size();
  size_t best = 0;
  for (size_t s = 1; s < score[n + 1].size(); ++s) {
    if (score[n + 1][s] > score[n + 1][best]) best = s;
  }
  size_t a = best / width, b = best % width;
  for (size_t i = n + 1; i >= 2; --i) {
    tags[i - 2] = at(i)[b].tag;
    const size_t z = from[i][a * at(i).size() + b];
    b = a;
    a = z;
  }
  return tags;
}

}  // namespace kvt
