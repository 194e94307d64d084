#include "importer/common_glosses.h"

#include <algorithm>

namespace kvt {

namespace {

// The pieces of text between sep, empty ones left out.
std::vector<std::string_view> pieces(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(sep, at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The marks of a register that the main sense of a word is not in:
// honorific, humble, polite, archaic, obsolete, slang, colloquial, vulgar,
// abbreviations.
constexpr std::string_view kRegisters[] = {"hon", "hum", "pol",  "arch", "obs",
                                           "sl",  "col", "vulg", "abbr"};

// What the markers before a gloss tell.
struct Markers {
  bool later_sense = false;  // one numbers a sense other than the first ("(2)")
  bool register_ = false;    // one names a register of kRegisters ("(hon)")
};

// Cuts the markers in parentheses off the front of gloss.
Markers cut_markers(std::string_view* gloss) {
  Markers out;
  while (gloss->starts_with('(')) {
    const size_t close = gloss->find(')');
    if (close == std::string_view::npos) break;
    const std::string_view marker = gloss->substr(1, close - 1);
    if (!marker.empty() &&
        std::all_of(marker.begin(), marker.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      out.later_sense = marker != "1";
    }
    for (std::string_view mark : kRegisters) out.register_ |= marker == mark;
    gloss->remove_prefix(close + 1);
    while (gloss->starts_with(' ')) gloss->remove_prefix(1);
  }
  return out;
}

// The English word a gloss names, lower case: "W", "W (aside)", "to W";
// "" for a gloss of several words. *aside tells whether an aside narrows it.
std::string glossed_word(std::string_view gloss, bool* aside) {
  const size_t open = gloss.find(" (");
  *aside = open != std::string_view::npos;
  if (*aside) gloss = gloss.substr(0, open);
  if (gloss.starts_with("to ")) gloss.remove_prefix(3);
  if (gloss.empty() || gloss.find(' ') != std::string_view::npos) return "";
  std::string word(gloss);
  for (char& c : word) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return word;
}

// The Japanese words of a line's head: "上げる [あげる]" gives both.
std::vector<std::string_view> head_words(std::string_view head) {
  std::vector<std::string_view> words;
  const size_t blank = head.find(' ');
  words.push_back(head.substr(0, blank));
  if (blank != std::string_view::npos && head.substr(blank + 1).starts_with('[')) {
    const size_t close = head.find(']', blank);
    if (close != std::string_view::npos) words.push_back(head.substr(blank + 2, close - blank - 2));
  }
  return words;
}

// japanese without an ending that shapes a word.
std::string_view unshaped(std::string_view japanese) {
  for (std::string_view ending : {"する", "な", "の", "に"}) {
    if (japanese.size() > ending.size() && japanese.ends_with(ending)) {
      return japanese.substr(0, japanese.size() - ending.size());
    }
  }
  return japanese;
}

bool holds(const std::unordered_set<std::string>& set, std::string_view japanese) {
  return set.count(std::string(japanese)) != 0 || set.count(std::string(unshaped(japanese))) != 0;
}

}  // namespace

std::unordered_map<std::string, CommonGlosses> common_glosses(std::string_view edict) {
  std::unordered_map<std::string, CommonGlosses> out;
  for (std::string_view line : pieces(edict, '\n')) {
    if (line.find("/(P)/") == std::string_view::npos) continue;
    const size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    const std::vector<std::string_view> heads = head_words(line.substr(0, slash));
    bool first = true;
    bool register_ = false;  // of the first sense
    for (std::string_view gloss : pieces(line.substr(slash), '/')) {
      const Markers markers = cut_markers(&gloss);
      first = first && !markers.later_sense;
      register_ = register_ || markers.register_;
      bool aside = false;
      const std::string word = glossed_word(gloss, &aside);
      if (word.empty()) continue;
      CommonGlosses& of_word = out[word];
      for (std::string_view head : heads) {
        // "to grant (a request, wish)" names no main sense of grant.
        if (first && !register_ && !aside) of_word.first_sense.emplace(head);
        of_word.any_sense.emplace(head);
      }
    }
  }
  return out;
}

void prefer_common_gloss(const std::unordered_map<std::string, CommonGlosses>& glosses,
                         const std::string& english, std::vector<std::string>* ranked) {
  const auto of_word = glosses.find(english);
  if (of_word == glosses.end() || ranked->empty() ||
      holds(of_word->second.any_sense, ranked->front())) {
    return;
  }
  const auto common = std::find_if(ranked->begin(), ranked->end(), [&](const std::string& j) {
    return holds(of_word->second.first_sense, j);
  });
  if (common != ranked->end()) std::rotate(ranked->begin(), common, common + 1);
}

}  // namespace kvt
