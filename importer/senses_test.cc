#include "importer/senses.h"

#include <gtest/gtest.h>

#include <map>

#include "common/dictionary.h"
#include "importer/entry_builder.h"
#include "importer/test_files.h"

namespace kvt {
namespace {

class SensesTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> build(const std::vector<FixtureEntry>& entries,
                                           const std::vector<IrregularForm>& irregular) {
    DictdDatabase db;
    std::string err;
    EXPECT_TRUE(db.open(write_dictd(dir_.file("d"), entries), &err)) << err;
    builder_.add_database(db, nullptr);
    builder_.add_forms(irregular);
    builder_.add_senses(irregular, lexicon_);
    std::map<std::string, std::string> out;
    for (const ImportEntry& e : builder_.entries()) {
      EXPECT_TRUE(can_be_looked_up(e.english) || is_sense_key(e.english)) << e.english;
      out[e.english] = e.japanese;
    }
    return out;
  }
  static std::string sjis(const std::string& utf8) {
    return Recoder("UTF-8", "CP932").convert(utf8, "?");
  }

  ScratchDir dir_;
  EntryBuilder builder_;
  EnglishLexicon lexicon_;
};

TEST_F(SensesTest, AWordOfSeveralPartsOfSpeechKeepsEachRendering) {
  auto dic = build(
      {
          {"change", "change <n>\nお釣り\nmoney back\n"},
          {"change", "change <v>\n変える\nto make different\n"},
          {"change", "change <n>\nお釣り\ncoins\n"},
          {"dog", "dog <n>\n犬\nanimal\n"},
      },
      {});
  EXPECT_EQ(dic["change"], sjis("お釣り"));
  EXPECT_EQ(dic["change/*"], sjis("お釣り"));
  EXPECT_EQ(dic["change/v"], sjis("変える"));
  EXPECT_EQ(dic.count("change/n"), 0u);  // the entry's own rendering needs no line
  EXPECT_EQ(dic.count("dog/*"), 0u);     // a word of one sense has no lines
}

TEST_F(SensesTest, AVerbFormThatIsAHeadwordReadsAsItsBaseAsAForm) {
  auto dic = build(
      {
          {"find", "find <v>\n見つける\nto discover\n"},
          {"found", "found <v>\n基礎する\nto establish\n"},
          {"leave", "leave <v>\n去る\nto go away\n"},
          {"left", "left <n>\n左\nthe side\n"},
          {"be", "be <v>\nある\nto exist\n"},
          {"being", "being <n>\n生物\na creature\n"},
          {"want", "want <v>\n欲しい\nto wish for\n"},
          {"wanted", "wanted <adj>\n指名手配中\nsought\n"},
          {"dog", "dog <n>\n犬\nanimal\n"},
          {"dogs", "dogs <n>\n猟犬\nhounds\n"},
      },
      {{"found", {"find"}, kVerb}, {"left", {"leave"}, kVerb}, {"ran", {"run"}, kVerb}});
  const struct {
    const char* key;
    const char* japanese;  // "" when there is no such line
  } cases[] = {
      {"found/d", "見つける"}, {"found/*", "基礎する"}, {"left/d", "去る"},     {"left/*", "左"},
      {"being/g", "ある"},     {"being/*", "生物"},     {"wanted/d", "欲しい"}, {"found/v", ""},
      {"dogs/v", ""},          {"dog/*", ""},           {"ran/d", ""},
  };
  for (const auto& c : cases) {
    const auto it = dic.find(c.key);
    EXPECT_EQ(it == dic.end() ? "" : it->second, sjis(c.japanese)) << c.key;
  }
  EXPECT_EQ(dic["found"], sjis("基礎する"));  // the entry itself stays
}

TEST_F(SensesTest, AWordThatIsANameHasANamesLine) {
  lexicon_.add_word_list("clay\nClay\nShepherd\nIBM\n");
  auto dic = build({{"clay", "clay <n>\n粘土\nsoil\n"},
                    {"shepherd", "shepherd <n>\n羊飼い\nherder\n"},
                    {"ibm", "ibm <n>\nアイビーエム\na firm\n"},
                    {"dog", "dog <n>\n犬\nanimal\n"}},
                   {});
  EXPECT_EQ(dic["clay/*"], sjis("粘土"));
  EXPECT_EQ(dic["clay/p"], "");
  EXPECT_EQ(dic["shepherd/*"], sjis("羊飼い"));
  EXPECT_EQ(dic.count("shepherd/p"), 1u);
  EXPECT_EQ(dic.count("ibm/p"), 0u);  // not written as a name is
  EXPECT_EQ(dic.count("dog/*"), 0u);
}

TEST_F(SensesTest, AWordOfTheImportersOwnTableHasNoSenses) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"be", "be <v>\nある\nto exist\n"},
                                                   {"were", "were <n>\n堰\na weir\n"}}),
                      &err))
      << err;
  builder_.add_database(db, nullptr);
  builder_.add_own_words();
  const std::vector<IrregularForm> irregular = {{"were", {"be"}, kVerb}};
  builder_.add_forms(irregular);
  builder_.add_senses(irregular, lexicon_);
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  EXPECT_EQ(dic["were"], sjis("だった"));
  EXPECT_EQ(dic.count("were/d"), 0u);
  EXPECT_EQ(dic.count("were/*"), 0u);
}

TEST_F(SensesTest, APluralReadsAsItsComputingNoun) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"package", "package <n>\n包装\nwrapping\n"},
                                                   {"bugs", "bugs <n>\n虫たち\ninsects\n"},
                                                   {"bug", "bug <n>\n虫\ninsect\n"}}),
                      &err))
      << err;
  builder_.add_database(db, nullptr);
  builder_.add_forms({});
  builder_.add_senses({}, lexicon_, {{"package", "パッケージ"}, {"bug", "バグ"}});
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  const struct {
    const char* key;
    const char* japanese;
  } cases[] = {
      {"packages", "包装"},        {"packages/*", "包装"}, {"packages/c", "パッケージ"},
      {"package/c", "パッケージ"}, {"bugs/*", "虫たち"},   {"bugs/c", "バグ"},
  };
  for (const auto& c : cases) EXPECT_EQ(dic[c.key], sjis(c.japanese)) << c.key;
}

TEST_F(SensesTest, AFormReadsAsItsBaseOnlyWhereTheBaseReadsAsAVerb) {
  auto dic = build(
      {
          {"delight", "delight\n喜び\njoy\n"},  // no part of speech: the verb's is the noun's
          {"delighted", "delighted <adj>\n喜ぶ\npleased\n"},
          {"sponsor", "sponsor <v>\nスポンサー\nto fund\n"},
          {"sponsoring", "sponsoring <n>\n提供\nfunding\n"},
      },
      {});
  EXPECT_EQ(dic.count("delighted/d"), 0u);
  EXPECT_EQ(dic["delighted"], sjis("喜ぶ"));
  EXPECT_EQ(dic["sponsoring/g"], sjis("スポンサー"));
}

TEST(SenseLetters, VerbFormsByTheirEnding) {
  EXPECT_EQ(verb_form_letter("being"), 'g');
  EXPECT_EQ(verb_form_letter("does"), 'v');
  EXPECT_EQ(verb_form_letter("wanted"), 'd');
  EXPECT_EQ(verb_form_letter("spoke"), 'd');
  EXPECT_EQ(sense_key("left", 'd'), "left/d");
  for (const char* verb : {"去る", "見つける", "欲しい", "提供", "スポンサー", "泳ぐ"}) {
    EXPECT_TRUE(reads_as_verb(verb)) << verb;
  }
  for (const char* noun : {"喜び", "左", "お釣り", ""}) EXPECT_FALSE(reads_as_verb(noun)) << noun;
  for (WordClasses c : kInflectingClasses) {
    EXPECT_TRUE(is_sense_key(sense_key("w", sense_letter(c))));
  }
}

}  // namespace
}  // namespace kvt
