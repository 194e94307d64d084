#include "importer/phrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/dictionary.h"

namespace kvt {
namespace {

TEST(PhrasesTest, FunctionPhrasesAreNoEntries) {
  const struct {
    std::string_view phrase;
    bool importable;
  } cases[] = {
      {"of the", false},
      {"by the", false},
      {"in it", false},
      {"give up", true},
      {"as well as", true},
      {"of course", true},
      {"give", false},
      {"give  up", false},
      {"the sun", false},
      {"a lot", false},
      {"the end of", true},
      {"at all", false},
      // A determiner or "to" before one word glosses as its words do.
      {"this morning", false},
      {"their own", false},
      {"to go", false},
      {"to be sure", true},
      // A saying that begins with its subject is mostly meant word for word.
      {"you know", false},
      {"i see", false},
      {"see you", true},
      // Numbers read as their words.
      {"five thousand", false},
      {"three and twenty", false},
      {"one day", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_importable_phrase(c.phrase), c.importable) << c.phrase;
}

TEST(PhrasesTest, RemarksOfSpeechAreSayings) {
  const struct {
    std::string_view phrase, part_of_speech;
    bool saying;
  } cases[] = {
      {"good job", "interjection", true},
      {"very well said", "interjection", true},
      {"and how", "phraseologicalUnit", true},
      {"all rights reserved", "phraseologicalUnit", false},  // a formula
      {"give up", "v", false},
      {"in fact", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_saying(c.phrase, c.part_of_speech), c.saying) << c.phrase;
  }
}

TEST(PhrasesTest, OwnTableIsSortedAndEveryKeyAPhrase) {
  const auto table = own_phrases();
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_TRUE(is_phrase_key(table[i].english)) << table[i].english;
    EXPECT_FALSE(table[i].japanese.empty()) << table[i].english;
    if (i > 0) {
      EXPECT_LT(table[i - 1].english, table[i].english);
    }
  }
}

TEST(PhrasesTest, WordNetsMultiWordLemmas) {
  const std::string index =
      "  1 This software and database is being provided\n"
      "give v 44 4 @ ~ $ + 44 26 02199590\n"
      "give_up v 12 4 @ ~ $ + 12 5 02227741\n"
      "give_way v 2 2 @ ~ 2 0 00468236\n"
      "of_the_in v 1 1 @ 1 0 00000001\n"
      "a_b_c_d_e_f_g v 1 1 @ 1 0 00000002\n"
      "look_after v 1 1 @ 1 0 00000003";
  EXPECT_EQ(wordnet_phrases(index),
            (std::vector<std::string>{"give up", "give way", "look after"}));
}

TEST(PhrasesTest, RenderingThatIsOnlyItsWordsRenderings) {
  const struct {
    std::string_view japanese;
    std::vector<std::string_view> words;
    bool as_words;
  } cases[] = {
      {"プログラミング言語", {"プログラミング", "言語"}, true},
      {"自由貿易", {"自由な", "貿易"}, true},
      {"経済成長", {"経済的な", "成長"}, true},
      {"化学反応", {"化学の", "反応"}, true},
      {"パンとサーカス", {"パン", "と", "サーカス"}, true},
      {"品質保証", {"質", "保証"}, false},
      {"若者", {"若い", "人間"}, false},
      {"プログラミング言語の", {"プログラミング", "言語"}, false},  // more than the words
      {"自由", {"自由な", ""}, false},                              // a word without a rendering
      {"貿易自由", {"貿易", "自由な"}, false},                      // the last keeps its ending
      {"のの", {"の", "の"}, true},
      {"の", {"の", "の"}, false},  // no word is its ending alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reads_as_its_words(c.japanese, c.words), c.as_words) << c.japanese;
  }
}

TEST(PhrasesTest, FormsOfAPhrasalVerbsHead) {
  const struct {
    std::string_view phrase;
    std::vector<std::string> irregular, forms;
  } cases[] = {
      {"give up", {"gave", "given"}, {"gave up", "given up", "gives up", "giving up"}},
      {"look after", {}, {"looks after", "looked after", "looking after"}},
      {"take care of",
       {"took", "taken"},
       {"took care of", "taken care of", "takes care of", "taking care of"}},
      // "be" has no regular forms: not "bes used to", "bing able to".
      {"be used to",
       {"am", "are", "been", "is", "was", "were"},
       {"am used to", "are used to", "been used to", "being used to", "is used to", "was used to",
        "were used to"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> forms = phrase_forms(c.phrase, c.irregular);
    std::vector<std::string> expected = c.forms;
    std::sort(forms.begin(), forms.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forms, expected) << c.phrase;
  }
}

}  // namespace
}  // namespace kvt
