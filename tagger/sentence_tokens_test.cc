#include "tagger/sentence_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

// The tokens joined by '|', each word marked by a leading '#'.
std::string shown(const SentenceTokens& t) {
  std::string out;
  size_t w = 0;
  for (size_t i = 0; i < t.tokens.size(); ++i) {
    if (i > 0) out += '|';
    if (w < t.words.size() && t.words[w] == i) {
      out += '#';
      ++w;
    }
    out += t.tokens[i];
  }
  return out;
}

TEST(SentenceTokensTest, WordsAndTheMarksBetweenThem) {
  struct Case {
    std::string sentence;
    WordBytes bytes;
    const char* tokens;
  } const cases[] = {
      {"He left the town.", WordBytes::kShiftJis, "#He|#left|#the|#town|."},
      // A title's full stop ends no sentence; a word's other marks stay.
      {"Mr. Clay left. Dr.", WordBytes::kShiftJis, "#Mr|#Clay|#left|.|#Dr"},
      {"USA. Yes", WordBytes::kShiftJis, "#USA|.|#Yes"},
      // Each mark a token; other signs, blanks and numbers none.
      {"(a), \"b\"; c: d-e 42 f?!", WordBytes::kShiftJis, "(|#a|)|,|\"|#b|\"|;|#c|:|#d|#e|#f|?|!"},
      // A run glued to a double-byte character is read by its rest.
      {"\x81\x75the end\x81\x76.", WordBytes::kShiftJis, "#the|#end|."},
      // A piece of a word beyond ASCII is none.
      {"Rapha\xc3\xabl came.", WordBytes::kUtf8, "#came|."},
      {"", WordBytes::kShiftJis, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(sentence_tokens(c.sentence, c.bytes)), c.tokens) << c.sentence;
  }
}

}  // namespace
}  // namespace kvt
