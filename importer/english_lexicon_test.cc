#include "importer/english_lexicon.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(EnglishLexiconTest, WordNetGivesClassesAndAWordListOnlyWords) {
  EnglishLexicon lexicon;
  lexicon.add_wordnet_index("noun",
                            "  1 This software and database is being provided to you\n"
                            "base n 3 2 @ ~ 3 0 02\n"
                            "ice_cream n 1 1 @ 1 0 07\n");
  lexicon.add_wordnet_index("verb", "base v 1 1 @ 1 0 00\n");
  lexicon.add_wordnet_index("adj", "typical a 2 1 & 2 0 01\n");
  lexicon.add_wordnet_index("adv", "typically r 1 1 \\ 1 0 00\n");
  lexicon.add_word_list("uncompressed\r\nApril\nit's\n");
  struct Case {
    std::string_view word;
    bool has;
    WordClasses classes;
    bool adverb = false;
  };
  const Case cases[] = {
      {"base", true, kNoun | kVerb},
      {"typical", true, kAdjective},
      {"typically", true, 0, true},
      {"uncompressed", true, 0},
      {"ice", false, 0},
      {"april", false, 0},
      {"this", false, 0},
      {"it", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lexicon.has(c.word), c.has) << c.word;
    EXPECT_EQ(lexicon.classes(c.word), c.classes) << c.word;
    EXPECT_EQ(lexicon.is_adverb(c.word), c.adverb) << c.word;
  }
}

}  // namespace
}  // namespace kvt
