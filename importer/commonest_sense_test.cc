#include "importer/commonest_sense.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

using Words = std::vector<std::string>;

// A data file whose synsets stand at the byte offsets the index names.
struct Fixture {
  std::string index;
  std::string data;

  // Appends a synset line and returns its offset.
  size_t synset(std::string_view line) {
    const size_t offset = data.size();
    data.append(line);
    data += '\n';
    return offset;
  }
};

TEST(CommonestSenses, ReadsTheFirstSenseOfLemmasWhoseSensesAreRanked) {
  Fixture wn;
  wn.data = "  1 This software and database is being provided\n";
  const size_t kin = wn.synset(
      "10602985 18 n 01 sister 0 002 @ 10787470 n 0000 | a female person who has the same "
      "parents as another person; \"my sister married a musician\"");
  const size_t nun = wn.synset("10602470 18 n 02 sister 0 nun 0 000 | a female religious");
  const size_t ride =
      wn.synset("00054212 02 n 02 joy_ride 0 spin 0 000 | a short drive in a car for pleasure");
  wn.index = "  1 This software and database is being provided\n" +
             ("sister n 2 2 @ ~ 2 1 " + std::to_string(kin) + " " + std::to_string(nun) + "\n") +
             ("nun n 1 0 1 0 " + std::to_string(nun) + "\n") +
             ("joy_ride n 1 1 @ 1 1 " + std::to_string(ride) + "\n");
  CommonestSenses senses;
  senses.add("noun", wn.index, wn.data);

  const SenseWords* sister = senses.words("sister", "n");
  ASSERT_NE(sister, nullptr);
  EXPECT_EQ(sister->synonyms, Words{});
  // The example after the definition is left out, and so is the lemma.
  EXPECT_EQ(sister->definition, (Words{"female", "person", "same", "parent"}));
  EXPECT_EQ(senses.words("sister", "v"), nullptr);
  EXPECT_EQ(senses.words("sister", "prep"), nullptr);
  // WordNet tagged no sense of nun: its order tells nothing.
  EXPECT_EQ(senses.words("nun", "n"), nullptr);
  const SenseWords* joy_ride = senses.words("joy ride", "n");
  ASSERT_NE(joy_ride, nullptr);
  EXPECT_EQ(joy_ride->synonyms, Words{"spin"});
}

TEST(CommonestSenses, ADataFileMissingGivesNoSenses) {
  CommonestSenses senses;
  senses.add("adj", "next a 1 0 1 1 00000000\n", "");
  EXPECT_EQ(senses.words("next", "adj"), nullptr);
}

TEST(ContentWords, LeavesOutWhatEveryGlossShares) {
  struct Case {
    std::string_view text;
    std::string_view headword;
    Words out;
  };
  const Case cases[] = {
      {"woman or girl having the same parents",
       "sister",
       {"woman", "girl", "having", "same", "parent"}},
      {"Sisters of a sister", "sister", {}},
      {"the instantaneous change; less, basis", "x", {"instantaneous", "change", "less", "basis"}},
      {"df(x)/dx, of one another", "x", {"df", "dx"}},
      {"a ball, balls", "x", {"ball"}},
      {"a ride for joy, on a bike", "joy ride", {"bike"}},
  };
  for (const Case& c : cases) EXPECT_EQ(content_words(c.text, c.headword), c.out) << c.text;
}

TEST(ClosestGloss, FindsTheSenseThatMeansWordNetsFirst) {
  const SenseWords next{{"following"}, {"immediately", "following", "time", "order"}};
  struct Case {
    std::vector<SenseGloss> glosses;
    int closest;
  };
  const Case cases[] = {
      // A synonym outweighs two words of the definition.
      {{{"being closer to the present location", 1, false},
        {"following in a sequence", 1, false},
        {"nearest date, time, space or order", 1, false}},
       1},
      // A labelled sense is never the commonest.
      {{{"figurative: the following time", 1, true}, {"in time and order", 1, false}}, 1},
      // Two that share as much leave it open.
      {{{"the time order", 1, false}, {"the order of time", 1, false}}, -1},
      // One word of the definition is chance.
      {{{"a place to sit", 1, false}, {"the order", 1, false}}, -1},
      {{{"a place to sit", 1, false}}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(closest_gloss(c.glosses, next, "next"), c.closest);
}

class PreferCommonestSense : public ::testing::Test {
 protected:
  PreferCommonestSense() {
    Fixture wn;
    const size_t kin = wn.synset("1 18 n 01 sister 0 000 | a female person with the same parents");
    const size_t ball = wn.synset("2 06 n 01 ball 0 000 | round object that is hit in games");
    wn.index = "sister n 1 0 1 1 " + std::to_string(kin) + "\nball n 1 0 1 1 " +
               std::to_string(ball) + "\n";
    senses_.add("noun", wn.index, wn.data);
  }

  std::vector<std::string> ranked(const std::string& english,
                                  const std::vector<std::string_view>& bodies,
                                  std::vector<std::string> renderings) {
    std::vector<ParsedBody> parsed;
    for (std::string_view body : bodies) parsed.push_back(parse_body(body));
    prefer_commonest_sense(senses_, english, parsed, &renderings);
    return renderings;
  }

  CommonestSenses senses_;
};

TEST_F(PreferCommonestSense, PutsTheRenderingsOfTheCommonestSenseFirst) {
  constexpr std::string_view kSister =
      "sister <n>\n1. シスター, 修道女\na nun\n2. 姉妹, 妹\nwoman or girl having the same "
      "parents\n";
  // The sense's renderings keep the order the ranking gave them, and so do
  // the others behind them; a shaping ending does not count.
  EXPECT_EQ(ranked("sister", {kSister}, {"シスター", "妹", "修道女", "姉妹"}),
            (Words{"妹", "姉妹", "シスター", "修道女"}));
  EXPECT_EQ(
      ranked("sister", {"sister <adj>\n1. 同型の\nof the same type\n2. 姉妹の\nsame parents\n"},
             {"同型の", "姉妹"}),
      (Words{"同型の", "姉妹"}));  // WordNet ranks no adjective sister
}

TEST_F(PreferCommonestSense, KeepsTheRankingWhereTheSenseIsNotClear) {
  struct Case {
    std::string_view why;
    std::string english;
    std::vector<std::string_view> bodies;
  };
  const Case cases[] = {
      {"several parts of speech",
       "ball",
       {"ball <n>\n1. 玉\nsphere\n2. ボール\nobject used in games\n",
        "ball <v>\n1. 丸める\nto form a ball\n"}},
      {"narrower than the first sense",
       "ball",
       {"ball <n>\n1. 玉 2.\nsphere\n 3.\nknot of string\n2. ボール\nobject used in games\n"}},
      {"no sense shares a word", "ball", {"ball <n>\n1. 玉\nsphere\n2. ボール\na dance\n"}},
      {"a word WordNet does not rank",
       "bowl",
       {"bowl <n>\n1. 玉\nsphere\n2. ボール\nhit in games\n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ranked(c.english, c.bodies, {"玉", "ボール", "丸める"}),
              (Words{"玉", "ボール", "丸める"}))
        << c.why;
  }
  // A secondary body (a name) is no other part of speech.
  EXPECT_EQ(ranked("ball",
                   {"ball <n>\n1. 玉\nsphere\n2. ボール\nobject used in games\n",
                    "Ball <pn>\nボール\na family name\n"},
                   {"玉", "ボール"}),
            (Words{"ボール", "玉"}));
}

}  // namespace
}  // namespace kvt
