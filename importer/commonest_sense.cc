#include "importer/commonest_sense.h"

#include <algorithm>
#include <cstdlib>

#include "importer/word_frequency.h"

namespace kvt {
namespace {

// A synonym of WordNet's sense in a gloss says as much as this many words of
// its definition: "following in a sequence" is the sense of next that
// WordNet calls "following", more than "nearest date, time, space or order"
// is its "immediately following in time or order".
constexpr size_t kSynonymWeight = 3;
// One word of a definition in common ("particular") is chance: a gloss
// shares a synonym or two words of the definition.
constexpr size_t kLeastShare = 2;

// Words that glosses share whatever they mean.
constexpr std::string_view kStopWords[] = {
    "a",         "an",      "the",        "of",     "or",    "and",     "to",   "in",    "on",
    "for",       "with",    "by",         "as",     "at",    "from",    "that", "which", "who",
    "is",        "are",     "be",         "being",  "it",    "its",     "one",  "ones",  "some",
    "any",       "not",     "no",         "than",   "other", "another", "into", "out",   "up",
    "used",      "has",     "have",       "such",   "this",  "very",    "more", "most",  "etc",
    "something", "someone", "especially", "usually"};

bool is_stop_word(std::string_view w) {
  return std::find(std::begin(kStopWords), std::end(kStopWords), w) != std::end(kStopWords);
}

std::string_view singular(std::string_view w) {
  // "ss", "us" and "is" end singulars too (less, instantaneous, basis).
  if (w.size() > 3 && w.ends_with('s') && !w.ends_with("ss") && !w.ends_with("us") &&
      !w.ends_with("is")) {
    w.remove_suffix(1);
  }
  return w;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    if (blank > at) out.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return out;
}

// The WordNet letter of a FreeDict part of speech, 0 for one WordNet lacks.
char wordnet_letter(std::string_view pos) {
  if (pos == "n") return 'n';
  if (pos == "v") return 'v';
  if (pos == "adj") return 'a';
  if (pos == "adv") return 'r';
  return 0;
}

// The synonyms and the definition of the synset at offset of data (its
// examples, in quotes after the definition, left out), lemma left out.
SenseWords synset_words(std::string_view data, size_t offset, std::string_view lemma) {
  if (offset >= data.size()) return {};
  const std::string_view line = data.substr(offset, data.find('\n', offset) - offset);
  const size_t bar = line.find(" | ");
  const std::vector<std::string_view> f = fields(line.substr(0, bar));
  std::string synonyms;
  if (f.size() > 3) {
    const size_t count = std::strtoul(std::string(f[3]).c_str(), nullptr, 16);
    for (size_t i = 0; i < count && 4 + 2 * i < f.size(); ++i) {
      synonyms.append(f[4 + 2 * i]);
      synonyms += ' ';
    }
  }
  std::replace(synonyms.begin(), synonyms.end(), '_', ' ');
  std::string_view definition;
  if (bar != std::string_view::npos) {
    definition = line.substr(bar + 3);
    definition = definition.substr(0, definition.find('"'));
  }
  return {content_words(synonyms, lemma), content_words(definition, lemma)};
}

size_t shared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::count_if(a.begin(), a.end(), [&](const std::string& w) {
    return std::find(b.begin(), b.end(), w) != b.end();
  });
}

}  // namespace

std::vector<std::string> content_words(std::string_view text, std::string_view headword) {
  std::vector<std::string> head;
  for (std::string_view w : fields(headword)) head.emplace_back(singular(w));
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    const std::string_view w = singular(word);
    if (!w.empty() && !is_stop_word(word) && std::find(head.begin(), head.end(), w) == head.end() &&
        std::find(out.begin(), out.end(), w) == out.end()) {
      out.emplace_back(w);
    }
    word.clear();
  };
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') {
      word += c;
    } else {
      flush();
    }
  }
  flush();
  return out;
}

int closest_gloss(const std::vector<SenseGloss>& glosses, const SenseWords& words,
                  std::string_view headword) {
  int best = -1;
  size_t best_score = kLeastShare - 1;
  bool tie = false;
  for (size_t i = 0; i < glosses.size(); ++i) {
    if (glosses[i].special) continue;
    const std::vector<std::string> gloss = content_words(glosses[i].text, headword);
    const size_t score =
        kSynonymWeight * shared(gloss, words.synonyms) + shared(gloss, words.definition);
    tie = tie || (score == best_score && score >= kLeastShare);
    if (score > best_score) {
      best_score = score;
      best = static_cast<int>(i);
      tie = false;
    }
  }
  return tie ? -1 : best;
}

void prefer_commonest_sense(const CommonestSenses& senses, const std::string& english,
                            const std::vector<ParsedBody>& bodies,
                            std::vector<std::string>* ranked) {
  const ParsedBody* ranked_body = nullptr;
  const SenseWords* words = nullptr;
  for (const ParsedBody& body : bodies) {
    if (body.secondary) continue;
    if (ranked_body) return;
    ranked_body = &body;
    words = senses.words(english, body.part_of_speech);
  }
  if (!words) return;
  const std::vector<SenseGloss>& glosses = ranked_body->glosses;
  const int sense = closest_gloss(glosses, *words, english);
  // A sense that stands for fewer uses than the first (one line of
  // renderings for several glosses) is a narrower one of it.
  if (sense < 0 || glosses[sense].lines < glosses.front().lines) return;
  auto in_sense = [&](const std::string& r) {
    return std::any_of(ranked_body->terms.begin(), ranked_body->terms.end(),
                       [&](const WeightedTerm& term) {
                         return term.sense == static_cast<size_t>(sense) &&
                                without_shaping_ending(r) == without_shaping_ending(term.text);
                       });
  };
  std::stable_partition(ranked->begin(), ranked->end(), in_sense);
}

void CommonestSenses::add(std::string_view part, std::string_view index, std::string_view data) {
  const char letter = part == "adj" ? 'a' : part == "adv" ? 'r' : part.empty() ? 0 : part[0];
  for (size_t at = 0; at < index.size();) {
    const size_t end = std::min(index.find('\n', at), index.size());
    const std::string_view line = index.substr(at, end - at);
    at = end + 1;
    if (line.starts_with(' ')) continue;  // the licence at the top
    const std::vector<std::string_view> f = fields(line);
    if (f.size() < 4) continue;
    const size_t pointers = std::strtoul(std::string(f[3]).c_str(), nullptr, 10);
    const size_t tagged_at = 4 + pointers + 1;
    if (tagged_at + 1 >= f.size() || f[tagged_at] == "0") continue;
    const size_t offset = std::strtoul(std::string(f[tagged_at + 1]).c_str(), nullptr, 10);
    std::string lemma(f[0]);
    std::replace(lemma.begin(), lemma.end(), '_', ' ');
    SenseWords words = synset_words(data, offset, lemma);
    if (!words.synonyms.empty() || !words.definition.empty()) {
      first_[lemma + '%' + letter] = std::move(words);
    }
  }
}

const SenseWords* CommonestSenses::words(std::string_view lemma, std::string_view pos) const {
  const char letter = wordnet_letter(pos);
  if (letter == 0) return nullptr;
  const auto it = first_.find(std::string(lemma) + '%' + letter);
  return it == first_.end() ? nullptr : &it->second;
}

}  // namespace kvt
