#include "importer/edict_inversion.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

// A few lines in EDICT's shape (UTF-8), with the cases that decide.
constexpr std::string_view kEdict =
    "特許 [とっきょ] /(n) (1) patent/(n) (2) special permission/(P)/\n"
    "パテント /(n) patent/\n"
    "管理 [かんり] /(n,vs) control/management/(P)/\n"
    "制御 [せいぎょ] /(n,vs) control/governing/to control (a machine)/(P)/\n"
    "変更 [へんこう] /(n,vs) change/modification/to modify/(P)/\n"
    "修飾 [しゅうしょく] /(n,vs) (1) ornamentation/(2) to modify/\n"
    "特別 [とくべつ] /(adj-na,n,adv) special/(P)/\n"
    "斗 [と] /(n) (1) to/(2) dipper/\n"
    "五月 [ごがつ] /(n) may/\n"
    "缶 [かん] /(n) (1) (arch) jar/can/\n"
    "巻く [まく] /(v5k,vt) to wind/to roll/(P)/\n"
    "所為 [せい] /(n) (uk) cause/fault/(P)/\n"
    "稀覯 [きこう] /(n) rare/\n"
    "珍本 [ちんぽん] /(n) (2) curiosity/rare book/\n"
    "文字 [もじ] /(n) char/\n"
    "姫 [ひめ] /(n,pref) (1) lesser/small/(P)/\n"
    "交付金 [こうふきん] /(n) grant/(P)/\n"
    "交付 [こうふ] /(n,vs) to grant/delivery/(P)/\n"
    "アジャスト /(n) adjust/(P)/\n"
    "所与 [しょよ] /(adj-no) (1) given/(n) (2) given thing/\n"
    "主体 [しゅたい] /(n,adj-no) subject/main constituent/(P)/\n"
    "重要 [じゅうよう] /(n) (1) importance/(adj-na,adj-no) (2) important/(P)/\n"
    "一般 [いっぱん] /(adj-no,adj-na,n) (1) general/(P)/\n"
    "将軍 [しょうぐん] /(n) general/(P)/\n";

TEST(EdictInversionTest, RanksAndShapesTheRenderings) {
  WordFrequency frequency;
  frequency.add_lines(" [ichi1]  [news1]  [nf03]  管理 /k/\n");
  frequency.add_lines(" [news1]  [nf16]  制御 /s/\n");
  EnglishLexicon lexicon;
  lexicon.add_wordnet_index("verb", "grant v 2 1 @ 2 0 00\nadjust v 1 1 @ 1 0 00\n");
  lexicon.add_wordnet_index("adj", "given a 1 1 & 1 0 00\ngeneral a 1 1 & 1 0 00\n");
  EdictHints hints;
  const auto fills = invert_edict(kEdict, frequency, lexicon, &hints);
  struct Case {
    std::string_view word;
    std::string_view japanese;  // "" when the word is left out
  };
  const Case cases[] = {
      {"patent", "特許"},      // a common entry before one that is not
      {"control", "管理"},     // of two common ones, the more frequent
      {"modify", "変更する"},  // "to W" in a sense that takes する
      {"modification", "変更"},
      {"wind", "巻く"},       // a verb head stays as it is
      {"special", "特別な"},  // an adjectival noun used as an adjective
      {"cause", "せい"},      // kana usage takes the reading
      {"rare", "稀覯"},       // uncommon, but the first gloss of the first sense
      {"curiosity", ""},      // uncommon and not first: no clear rank
      {"jar", ""},            // archaic
      {"may", ""},            // too short to trust
      {"char", ""},           // stop list
      {"book", ""},           // "rare book" names no single word
      {"lesser", ""},         // a prefix
      {"grant", "交付する"},  // of two alike, the verb WordNet knows before the noun
      {"given", "所与の"},    // a noun that takes の, for an adjective of WordNet's
      {"subject", "主体"},    // the same for a word WordNet does not know as one
      {"adjust", ""},         // a noun for a word WordNet knows as a verb only
      {"general", "一般の"},  // ahead of 将軍: the ending adds no length
  };
  for (const Case& c : cases) {
    auto it = fills.find(std::string(c.word));
    EXPECT_EQ(it == fills.end() ? "" : it->second.japanese, c.japanese) << c.word;
  }
  EXPECT_EQ(fills.at("modify").classes, kVerb);
  EXPECT_EQ(fills.at("patent").classes, kNoun);
  // The ending of each entry's first adjective sense, none for the others.
  // Nouns of actions, from senses that take する.
  EXPECT_EQ(hints.action_verbs.at("modification"), "変更する");
  EXPECT_EQ(hints.action_verbs.at("management"), "管理する");
  EXPECT_EQ(hints.action_verbs.count("special"), 0u);
  EXPECT_EQ(hints.action_verbs.count("patent"), 0u);
  EXPECT_EQ(hints.adjective_endings,
            (AdjectiveEndings{
                {"特別", "な"}, {"所与", "の"}, {"主体", "の"}, {"重要", "な"}, {"一般", "の"}}));
}

TEST(EdictInversionTest, LeavesOutRenderingsNoEntryLineCanHold) {
  const std::string_view lines[] = {
      " /ght/",                                // no head at all
      "権\x12 [けんり] /(n) right/(P)/",       // a control byte
      "a:b [x] /(n) apple/(P)/",               // a colon would cut the entry
      "見A= [x] /(n) apple/(P)/",              // the line would read as a header
      "林檎 [\tりんご] /(n) (uk) apple/(P)/",  // a kana reading with a tab
  };
  for (std::string_view line : lines) {
    EXPECT_TRUE(invert_edict(line, WordFrequency(), EnglishLexicon()).empty()) << line;
  }
  // A usable rendering of the word on another line still fills the gap.
  const auto fills = invert_edict("a:b [x] /(n) apple/(P)/\n林檎 [りんご] /(n) apple/\n",
                                  WordFrequency(), EnglishLexicon());
  EXPECT_EQ(fills.at("apple").japanese, "林檎");
}

TEST(EdictInversionTest, TakesAPhraseOnlyFromAWholeGlossOfTheFirstSense) {
  constexpr std::string_view kPhrases =
      "寄せる [よせる] /(v1,vt) (1) to come near/(v1,vt) (2) to depend on/(P)/\n"
      "頼る [たよる] /(v5r,vi) to rely on/to depend on/(P)/\n"
      "働きかける [はたらきかける] /(v1,vt) (1) to work on (someone)/to appeal to/(P)/\n"
      "一体 [いったい] /(adv) (1) (what) the heck/(n-adv) (2) in general/(P)/\n"
      "訪ねる [たずねる] /(v1,vt) to visit/to call on/(P)/\n"
      "出向く [でむく] /(v5k,vi) to go to/to proceed to/(P)/\n"
      "乗り越える [のりこえる] /(v1,vi) (1) to climb over/to get over/(P)/\n"
      "とも /(prt) (1) certainly/to be sure/(prt) (2) even if/(P)/\n";
  const auto fills = invert_edict(kPhrases, WordFrequency(), EnglishLexicon());
  const struct {
    std::string_view phrase;
    std::string_view japanese;  // "" when the phrase is left out
  } cases[] = {
      {"depend on", "頼る"},  // 寄せる names it in a later sense only
      {"call on", "訪ねる"},  // any gloss of the first sense
      {"appeal to", ""},      // a verb and the preposition of its object
      {"go to", ""},         {"get over", "乗り越える"},  // a particle makes a phrasal verb
      {"work on", ""},                                    // the aside makes it another phrase
      {"the heck", ""},                                   // an aside before it
      {"in general", ""},                                 // a later sense
      {"to be sure", ""},                                 // a particle's
  };
  for (const auto& c : cases) {
    auto it = fills.find(std::string(c.phrase));
    EXPECT_EQ(it == fills.end() ? "" : it->second.japanese, c.japanese) << c.phrase;
  }
}

TEST(EdictInversionTest, AnAdjectiveAndItsPrepositionFromBeInAVerbGloss) {
  constexpr std::string_view kPhrases =
      "知る [しる] /(v5r,vt) (1) to be aware of/to know/(P)/\n"
      "関心を持つ [かんしんをもつ] /(exp,v5t) to be interested in/\n"
      "匹敵 [ひってき] /(n,vs) to be equal with/(P)/\n"
      "と見られる [とみられる] /(exp,v1) to be likely to/\n"
      "因る [よる] /(v5r,vi) to be caused by/(P)/\n"
      "筆頭 [ひっとう] /(n) to be master at/\n"
      "泳ぐ [およぐ] /(v5g,vi) to be swimming in/\n"
      "慣れる [なれる] /(v1,vi) (2) to be familiar with/(P)/\n"
      "出切る [できる] /(v5r,vi) to be out of/\n"
      "載る [のる] /(v5r,vi) to be set on/(P)/\n";
  EnglishLexicon lexicon;
  lexicon.add_wordnet_index("adj",
                            "aware a 1 0 1 0 00\ninterested a 1 0 1 0 00\nequal a 1 0 1 0 00\n"
                            "likely a 1 0 1 0 00\ncaused a 1 0 1 0 00\nfamiliar a 1 0 1 0 00\n"
                            "out a 1 0 1 0 00\nset a 1 0 1 0 00\n");
  lexicon.add_wordnet_index("verb", "set v 1 1 @ 1 0 00\n");
  lexicon.add_wordnet_index("adv", "out r 1 1 \\ 1 0 00\n");
  const auto fills = invert_edict(kPhrases, WordFrequency(), lexicon);
  const struct {
    std::string_view phrase;
    std::string_view japanese;  // "" when the phrase is left out
  } cases[] = {
      {"aware of", "知る"},  // "of" leads an adjective's object, not a verb's
      {"interested in", "関心を持つ"},
      {"equal with", "匹敵する"},  // a noun that takes する
      {"likely to", ""},           // "to" may lead a verb
      {"caused by", ""},           // "by" the passive's agent
      {"master at", ""},           // no adjective
      {"swimming in", ""},
      {"familiar with", ""},  // a later sense
      {"be aware of", ""},
      {"out of", ""},  // an adverb too
      {"set on", ""},  // a verb too
  };
  for (const auto& c : cases) {
    auto it = fills.find(std::string(c.phrase));
    EXPECT_EQ(it == fills.end() ? "" : it->second.japanese, c.japanese) << c.phrase;
    if (it != fills.end()) {
      EXPECT_TRUE(it->second.by_shape) << c.phrase;
    }
  }
}

TEST(EdictInversionTest, TakesASenseNumberOfAnyLength) {
  // Past what an int holds it is a late sense like any other.
  const auto late = invert_edict("? /(8109055990)/\n林檎 [りんご] /(n) (12345678901) apple/\n",
                                 WordFrequency(), EnglishLexicon());
  EXPECT_TRUE(late.empty());
}

}  // namespace
}  // namespace kvt
