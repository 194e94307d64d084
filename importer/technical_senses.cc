#include "importer/technical_senses.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "importer/entry_word.h"
#include "importer/rendering_choice.h"

namespace kvt {

namespace {

// The pieces of text between sep, empty ones left out.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(sep, at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + sep.size();
  }
  return out;
}

// The markers in parentheses before a gloss ("(n) (1) (comp) "), as they
// stand; "" when it has none.
std::string_view leading_markers(std::string_view gloss) {
  size_t at = 0;
  while (at < gloss.size() && gloss[at] == '(') {
    const size_t close = gloss.find(')', at);
    if (close == std::string_view::npos) return "";
    at = close + 1;
    while (at < gloss.size() && gloss[at] == ' ') ++at;
  }
  return gloss.substr(0, at);
}

// Whether markers number a sense: "(2)".
bool numbers_a_sense(std::string_view markers) {
  for (size_t open = markers.find('('); open != std::string_view::npos;
       open = markers.find('(', open + 1)) {
    size_t at = open + 1;
    while (at < markers.size() && markers[at] >= '0' && markers[at] <= '9') ++at;
    if (at > open + 1 && at < markers.size() && markers[at] == ')') return true;
  }
  return false;
}

// A gloss without its markers and the note in parentheses behind it; "" for
// one that holds a capital (an acronym, "MAN", or a name, "GNU"), which is
// not the word in lower case.
std::string bare_gloss(std::string_view gloss) {
  gloss.remove_prefix(leading_markers(gloss).size());
  const size_t note = gloss.find(" (");
  if (note != std::string_view::npos) gloss = gloss.substr(0, note);
  for (char c : gloss) {
    if (c >= 'A' && c <= 'Z') return "";
  }
  return std::string(gloss);
}

// The rendering of the most votes, given at least twice; of several as
// many, the only one in katakana (the loanword computing reads: カーネル,
// not 核), else none (three entries of one gloss each name no sense).
const std::string* best_rendering(const std::map<std::string, int>& renderings) {
  int most = 0;
  for (const auto& [japanese, n] : renderings) most = std::max(most, n);
  if (most < 2) return nullptr;
  const std::string* best = nullptr;
  const std::string* katakana = nullptr;
  size_t tied = 0, tied_katakana = 0;
  for (const auto& [japanese, n] : renderings) {
    if (n != most) continue;
    best = &japanese;
    ++tied;
    if (is_katakana_word(japanese)) {
      katakana = &japanese;
      ++tied_katakana;
    }
  }
  if (tied == 1) return best;
  return tied_katakana == 1 ? katakana : nullptr;
}

}  // namespace

std::unordered_map<std::string, std::string> technical_renderings(std::string_view edict,
                                                                  const KnownWordList& common) {
  // word -> rendering -> votes, in an order that makes ties go the same way every time
  std::unordered_map<std::string, std::map<std::string, int>> votes;
  std::unordered_set<std::string> own_gloss;  // the words that are a gloss by themselves
  for (std::string_view line : split(edict, "\n")) {
    if (line.find("(comp)") == std::string_view::npos) continue;
    const size_t blank = line.find(' ');
    const size_t slash = line.find('/');
    if (blank == std::string_view::npos || slash == std::string_view::npos || slash < blank) {
      continue;
    }
    const std::string_view headword = line.substr(0, blank);
    const std::vector<std::string_view> parts = split(headword, "\xE3\x83\xBB");  // ・
    // EDICT marks its common words (P): their votes count once more.
    const int usual = line.find("/(P)/") != std::string_view::npos ? 1 : 0;
    // (comp) marks the sense it stands in: the glosses up to the next
    // numbered sense ("(n) (1) ruled line/rule/(n) (2) (comp) border").
    bool computing = false;
    bool sense_start = true;
    for (std::string_view gloss : split(line.substr(slash), "/")) {
      const std::string_view markers = leading_markers(gloss);
      if (sense_start || numbers_a_sense(markers)) {
        computing = markers.find("(comp)") != std::string_view::npos;
        sense_start = true;
      }
      const bool first_of_sense = sense_start;
      sense_start = false;
      if (!computing) continue;
      const std::string bare = bare_gloss(gloss);
      const std::vector<std::string_view> words = split(bare, " ");
      if (words.size() == 1 && is_entry_word(words[0])) {
        votes[std::string(words[0])][std::string(headword)] += 2 + usual;
        own_gloss.insert(std::string(words[0]));
      } else if (first_of_sense && words.size() > 1 && words.size() == parts.size()) {
        // The parts name the words of the sense's first gloss; the glosses
        // after it say the same in other words ("system follow-up/
        // post-implementation review").
        for (size_t i = 0; i < words.size(); ++i) {
          if (is_entry_word(words[i])) {
            votes[std::string(words[i])][std::string(parts[i])] += 1 + usual;
          }
        }
      }
    }
  }
  std::unordered_map<std::string, std::string> out;
  for (const auto& [word, renderings] : votes) {
    const std::string* best = best_rendering(renderings);
    if (best && (own_gloss.count(word) != 0 || !common.lists(word))) out.emplace(word, *best);
  }
  return out;
}

}  // namespace kvt
