#include "common/base_forms.h"

#include <algorithm>

namespace kvt {
namespace {

// A form rule: drop the suffix, then, when undouble is set, one of two equal
// consonants at the stem's end (running), then add the ending.
struct FormRule {
  std::string_view suffix;
  std::string_view ending;
  bool undouble;
  size_t min_stem;  // the shortest stem that the rule applies to
};

constexpr FormRule kRules[] = {
    {"ies", "y", false, 2}, {"s", "", false, 2},    {"es", "", false, 2}, {"ied", "y", false, 2},
    {"ed", "", false, 3},   {"d", "", false, 3},    {"ed", "", true, 2},  {"ying", "ie", false, 1},
    {"ing", "", false, 2},  {"ing", "e", false, 2}, {"ing", "", true, 2}, {"ier", "y", false, 2},
    {"er", "", false, 2},   {"r", "", false, 3},    {"er", "", true, 2},  {"iest", "y", false, 2},
    {"est", "", false, 2},  {"st", "", false, 3},   {"est", "", true, 2}, {"ily", "y", false, 2},
    {"ly", "", false, 3},
};

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

std::vector<std::string> base_forms(std::string_view word) {
  std::vector<std::string> out;
  for (const FormRule& r : kRules) {
    if (word.size() < r.suffix.size() + r.min_stem || !word.ends_with(r.suffix)) continue;
    std::string base(word.substr(0, word.size() - r.suffix.size()));
    if (r.undouble) {
      const size_t n = base.size();
      if (n < 3 || base[n - 1] != base[n - 2] || is_vowel(base[n - 1])) continue;
      base.pop_back();
    }
    base += r.ending;
    if (base != word && std::find(out.begin(), out.end(), base) == out.end())
      out.push_back(std::move(base));
  }
  return out;
}

}  // namespace kvt
