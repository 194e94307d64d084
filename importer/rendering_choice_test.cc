#include "importer/rendering_choice.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(CleanTerm, KeepsTheTermAndDropsAsides) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"本", "本"},
      {"  走る ", "走る"},
      {"日本語 (にほんご)", "日本語"},
      {"日本語（にほんご）", "日本語"},
      {"【植物】草", "草"},
      {"…を使って", "を使って"},
      {"...を通って", "を通って"},
      {"〜する", "する"},
      {"Tシャツ", "Tシャツ"},
      {"アクア・アルタ", "アクア・アルタ"},
      {"水 の 中", "水 の 中"},
      {"", ""},
      {"「", ""},  // no kana or kanji
      {"IT", ""},
      {"時:分", ""},  // a colon would split the entry
      {"a=本", ""},   // an equals sign could make a line look like a header
      {"本\x01", ""},
      {"(ほん)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_term(c.in), c.out) << c.in;
}

std::vector<std::string> texts(const ParsedBody& body) {
  std::vector<std::string> out;
  for (const WeightedTerm& t : body.terms) out.push_back(t.text);
  return out;
}

TEST(ParseBody, ReadsSingleAndNumberedSenses) {
  ParsedBody single =
      parse_body("cat /kæt/ <n>\n猫 2.\ndomestic species\n 3.\nmember of the family Felidae\n");
  EXPECT_EQ(single.part_of_speech, "n");
  EXPECT_FALSE(single.secondary);
  EXPECT_EQ(texts(single), std::vector<std::string>{"猫"});

  ParsedBody numbered = parse_body(
      "book /bʊk/ <n>\n1. 本, 書籍, ブック\ncollection of sheets\n2. 束, 綴り\nsmall items\n"
      "3. 巻, 本\nmajor division\n");
  EXPECT_EQ(texts(numbered),
            (std::vector<std::string>{"本", "書籍", "ブック", "束", "綴り", "巻", "本"}));
  EXPECT_TRUE(parse_body("Paris /pæɹɪs/ <pn>\nパリ\ncapital of France\n").secondary);
  EXPECT_TRUE(parse_body("IT /ˌaɪtˈiː/ <n>\nIT, アイティー\ninformation technology\n").secondary);
  EXPECT_TRUE(parse_body("in- /ˈɪn/ <prefix>\n不\nreversal of meaning\n").secondary);
  EXPECT_EQ(parse_body("word\n言葉\n").part_of_speech, "");
}

TEST(ParseBody, WeighsSharedAndSpecialSenses) {
  ParsedBody body = parse_body(
      "walk /wɔːk/ <v>\n1. 四球\nbaseball: to allow to advance\n2. 歩く 2.\nto move on the feet\n"
      " 3.\nto travel a distance by walking\n");
  ASSERT_EQ(body.terms.size(), 2u);
  EXPECT_LT(body.terms[0].weight, body.terms[1].weight);
  ParsedBody grammar =
      parse_body("go <v>\n1. 行く\n(intransitive) to move\n2. 去る\n(slang) to leave\n");
  EXPECT_GT(grammar.terms[0].weight, grammar.terms[1].weight);
}

TEST(ParseBody, KeepsEachSensesGloss) {
  ParsedBody body = parse_body(
      "walk <v>\n1. 四球\nbaseball: to allow to advance\n2. 歩く, 歩む 2.\nto move on the feet\n"
      " 3.\nto travel a distance\n");
  ASSERT_EQ(body.glosses.size(), 2u);
  EXPECT_EQ(body.glosses[0].text, "baseball: to allow to advance");
  EXPECT_TRUE(body.glosses[0].special);
  EXPECT_EQ(body.glosses[0].lines, 1);
  EXPECT_EQ(body.glosses[1].text, "to move on the feet to travel a distance");
  EXPECT_FALSE(body.glosses[1].special);
  EXPECT_EQ(body.glosses[1].lines, 2);
  std::vector<size_t> senses;
  for (const WeightedTerm& t : body.terms) senses.push_back(t.sense);
  EXPECT_EQ(senses, (std::vector<size_t>{0, 1, 1}));
}

TEST(RankRenderings, PrefersTheMeaningThatRecurs) {
  std::vector<ParsedBody> run = {
      parse_body("run <n>\n1. 区間, 時間\n2. 走る\nact of running\n3. 小川\ncreek\n"),
      parse_body("run <v>\n1. 作動, 動く\nof a machine\n2. 走る\nto move quickly\n"),
  };
  EXPECT_EQ(rank_renderings(run).front(), "走る");
}

TEST(ParseBody, ShapesAVerbWrittenAsANounOfKanji) {
  struct Case {
    std::string_view body;
    std::vector<std::string> terms;
  };
  const Case cases[] = {
      {"create <v>\n創造, 作る, 創り出す, 創作\nto make\n",
       {"創造する", "作る", "創り出す", "創作する"}},
      {"creation <n>\n創造\nthe act\n", {"創造"}},
      {"compress <v>\n圧縮する, ぎゅっと押す\nto press\n", {"圧縮する", "ぎゅっと押す"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> terms;
    for (const WeightedTerm& t : parse_body(c.body).terms) terms.push_back(t.text);
    EXPECT_EQ(terms, c.terms) << c.body;
  }
}

TEST(RankRenderings, CountsANounAndItsVerbAsOneWord) {
  // 授与 stands for a sense of the noun and one of the verb, 認める for one:
  // the noun's spelling, whose sense weighs more, stands for both.
  std::vector<ParsedBody> grant = {
      parse_body("grant <n>\n1. 譲渡\na transfer\n2. 授与\nthe act of granting\n"),
      parse_body("grant <v>\n1. 認める\nto allow\n2. 授与\n(rare) to give over\n"),
  };
  EXPECT_EQ(rank_renderings(grant).front(), "授与");
}

TEST(RankRenderings, AnotherSourceAgreeingWithAFirstSenseDecides) {
  const std::vector<ParsedBody> patent = {
      parse_body("patent <adj>\n明らかな\nobvious\n"),
      parse_body("patent <n>\n1. 特許\na grant\n2. 権利証\na deed\n"),
  };
  const std::vector<ParsedBody> part = {
      parse_body("part <n>\n1. 部分\nfraction of a whole\n2. 役割\nrole\n"),
  };
  struct Case {
    const std::vector<ParsedBody>* bodies;
    std::string_view agreeing;
    std::string_view first;
  };
  const Case cases[] = {
      {&patent, "", "明らかな"},
      {&patent, "特許", "特許"},
      {&part, "役割", "部分"},  // a later sense stays behind the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rank_renderings(*c.bodies, nullptr, c.agreeing).front(), c.first) << c.agreeing;
  }
}

TEST(RankRenderings, PutsNamesAndLatinLettersLast) {
  std::vector<ParsedBody> bodies = {
      parse_body("IT <n>\nアイティー\ninformation technology\n"),
      parse_body("it <pronoun>\nIT化, それ\nsubject\n"),
  };
  EXPECT_EQ(rank_renderings(bodies), (std::vector<std::string>{"それ", "IT化", "アイティー"}));
}

TEST(RankRenderings, BreaksTiesByDataOrder) {
  std::vector<ParsedBody> bodies = {parse_body("have <v>\n持つ, ある, いる\nto possess\n")};
  EXPECT_EQ(rank_renderings(bodies), (std::vector<std::string>{"持つ", "ある", "いる"}));
  EXPECT_TRUE(rank_renderings({parse_body("x <n>\n \nno translation\n")}).empty());
}

TEST(IsKatakanaWord, KatakanaAloneWithItsMarks) {
  for (const char* word : {"カーネル", "スポンサー", "アーカイブ・ライブラリ", "ァ"}) {
    EXPECT_TRUE(is_katakana_word(word)) << word;
  }
  for (const char* word : {"", "核", "バグ修正", "ばぐ", "カーネルの", "゠", "ab"}) {
    EXPECT_FALSE(is_katakana_word(word)) << word;
  }
}

}  // namespace
}  // namespace kvt
