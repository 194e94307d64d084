#include "importer/technical_senses.h"

#include <algorithm>
#include <map>
#include <vector>

#include "importer/entry_word.h"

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

// A gloss without the markers in parentheses before it ("(n) (1) (comp)")
// and the note in parentheses behind it; "" for one that holds a capital
// (an acronym, "MAN", or a name, "GNU"), which is not the word in lower case.
std::string bare_gloss(std::string_view gloss) {
  while (gloss.starts_with('(')) {
    const size_t close = gloss.find(')');
    if (close == std::string_view::npos) return "";
    gloss.remove_prefix(close + 1);
    while (gloss.starts_with(' ')) gloss.remove_prefix(1);
  }
  const size_t note = gloss.find(" (");
  if (note != std::string_view::npos) gloss = gloss.substr(0, note);
  for (char c : gloss) {
    if (c >= 'A' && c <= 'Z') return "";
  }
  return std::string(gloss);
}

}  // namespace

std::unordered_map<std::string, std::string> technical_renderings(std::string_view edict) {
  // word -> rendering -> votes, in an order that makes ties go the same way every time
  std::unordered_map<std::string, std::map<std::string, int>> votes;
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
    const int common = line.find("/(P)/") != std::string_view::npos ? 1 : 0;
    for (std::string_view gloss : split(line.substr(slash), "/")) {
      const std::string bare = bare_gloss(gloss);
      const std::vector<std::string_view> words = split(bare, " ");
      if (words.size() == 1 && is_entry_word(words[0])) {
        votes[std::string(words[0])][std::string(headword)] += 2 + common;
      } else if (words.size() > 1 && words.size() == parts.size()) {
        for (size_t i = 0; i < words.size(); ++i) {
          if (is_entry_word(words[i])) {
            votes[std::string(words[i])][std::string(parts[i])] += 1 + common;
          }
        }
      }
    }
  }
  std::unordered_map<std::string, std::string> out;
  for (const auto& [word, renderings] : votes) {
    const auto best =
        std::max_element(renderings.begin(), renderings.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best->second >= 2) out.emplace(word, best->first);
  }
  return out;
}

}  // namespace kvt
