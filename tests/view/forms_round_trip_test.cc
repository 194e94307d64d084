// The importer makes the regular forms of a word; the look-up hint of the
// viewer reads a missing word as such a form. Every form that the one makes
// must lead the other back to its base.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/base_forms.h"
#include "importer/inflection.h"

namespace kvt {
namespace {

// The words to go round with: the system's word list where it is installed,
// else words that take every rule of every inflection.
std::vector<std::string> words() {
  std::vector<std::string> out;
  std::ifstream list("/usr/share/dict/american-english");
  for (std::string w; std::getline(list, w);) {
    if (!w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      out.push_back(w);
  }
  if (out.empty()) {
    out = {"book", "box",  "buzz",  "church", "wish",  "city",  "hero",  "play",
           "use",  "cry",  "stop",  "visit",  "walk",  "fix",   "show",  "lie",
           "see",  "toe",  "dye",   "make",   "run",   "late",  "happy", "big",
           "grey", "free", "quick", "human",  "woman", "cargo", "bus",   "trek"};
  }
  return out;
}

// Forms that the hint leaves alone by its own rules: stems shorter than
// three letters (it does not read "bed" as a form of "be"), and the -men
// plural of a word in -man (its rules hold no -men).
bool left_alone_by_the_hint(const std::string& base, const std::string& form) {
  return base.size() < 3 || (base.ends_with("man") && form.ends_with("men"));
}

TEST(FormsRoundTrip, EveryRegularFormLeadsBackToItsBase) {
  std::vector<std::string> lost;
  for (const std::string& base : words()) {
    for (WordClasses c : kInflectingClasses) {
      for (const std::string& form : regular_forms(base, c)) {
        if (left_alone_by_the_hint(base, form)) continue;
        const std::vector<std::string> bases = base_forms(form);
        if (std::find(bases.begin(), bases.end(), base) == bases.end())
          lost.push_back(form + " of " + base);
      }
    }
  }
  lost.resize(std::min<size_t>(lost.size(), 20));
  EXPECT_EQ(lost, std::vector<std::string>{});
}

}  // namespace
}  // namespace kvt
