#include "importer/entry_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

#include "importer/test_files.h"

namespace kvt {
namespace {

class EntryBuilderTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> build(const std::vector<FixtureEntry>& entries,
                                           const std::vector<IrregularForm>& irregular) {
    DictdDatabase db;
    std::string err;
    EXPECT_TRUE(db.open(write_dictd(dir_.file("d"), entries), &err)) << err;
    builder_.add_database(db, nullptr);
    builder_.add_forms(irregular);
    std::map<std::string, std::string> out;
    for (const ImportEntry& e : builder_.entries()) out[e.english] = e.japanese;
    return out;
  }

  ScratchDir dir_;
  EntryBuilder builder_;
};

// Shift-JIS of 本, 走る, 行く, 犬.
const std::string kBook = "\x96\x7b";
const std::string kRun = "\x91\x96\x82\xe9";
const std::string kGo = "\x8d\x73\x82\xad";
const std::string kDog = "\x8c\xa2";

TEST_F(EntryBuilderTest, ImportsWordsWithTheirForms) {
  auto dic = build(
      {
          {"book", "book <n>\n本\nsheets\n"},
          {"go", "go <v>\n行く\nto move\n"},
          {"run", "run <v>\n走る\nto move quickly\n"},
          {"runs", "runs <n>\n犬\nthe source's own entry\n"},
      },
      {{"went", {"go"}}, {"ran", {"sprint", "run"}}, {"gone", {"absent"}}});
  EXPECT_EQ(dic["book"], kBook);
  EXPECT_EQ(dic["books"], kBook);
  EXPECT_EQ(dic["went"], kGo);
  EXPECT_EQ(dic["going"], kGo);
  EXPECT_EQ(dic["ran"], kRun);  // the first base that was imported
  EXPECT_EQ(dic["running"], kRun);
  EXPECT_EQ(dic["runs"], kDog);        // never replaces what the source has
  EXPECT_EQ(dic.count("gone"), 0u);    // no base of it was imported
  EXPECT_EQ(dic.count("booked"), 0u);  // a noun takes no verb forms
  EXPECT_EQ(builder_.counts().imported, 4u);
  EXPECT_EQ(builder_.counts().irregular_forms, 2u);
}

TEST_F(EntryBuilderTest, AHeadwordThatLostItsPunctuationIsNoWord) {
  // The index stands "a.m." and "B-movie" as "am" and "bmovie"; only bodies
  // that spell the headword itself count for it.
  auto dic = build(
      {
          {"am", "a.m. <adv>\n午前\nbefore noon\n"},
          {"bmovie", "B-movie <n>\n犬\na cheap film\n"},
          {"book", "book <n>\n本\nsheets\n"},
      },
      {{"am", {"be"}}});
  EXPECT_EQ(dic.count("am"), 0u);
  EXPECT_EQ(dic.count("bmovie"), 0u);
  EXPECT_EQ(dic["book"], kBook);
  EXPECT_EQ(builder_.counts().not_a_word, 2u);
}

TEST_F(EntryBuilderTest, FunctionWordsTakeTheTableRendering) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"can", "can <n>\n缶\na tin\n"}}), &err));
  builder_.add_database(db, nullptr);
  builder_.add_function_words();
  builder_.add_forms({});
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  EXPECT_EQ(dic["can"], "\x82\xc5\x82\xab\x82\xe9");         // できる, not the source's 缶
  EXPECT_EQ(dic["an"], "\x82\xd0\x82\xc6\x82\xc2\x82\xcc");  // ひとつの, which the source lacks
  EXPECT_EQ(dic.count("cans"), 0u);                          // no forms for a function word
}

std::string sjis(std::string_view utf8) { return Recoder("UTF-8", "CP932").convert(utf8, "?"); }

TEST_F(EntryBuilderTest, TableWordsTakeTheirFormsOverTheSourcesHeadwords) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"developers", "developers <n>\n現像液\n\n"},
                                                   {"looks", "looks <n>\nルックス\nappearance\n"},
                                                   {"t", "t <n>\nティー\nletter\n"},
                                                   {"used", "used <adj>\n中古の\n\n"}}),
                      &err));
  builder_.add_database(db, nullptr);
  builder_.add_function_words();
  builder_.add_own_words();
  builder_.add_forms({});
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  EXPECT_EQ(dic["looks"], sjis("見る"));
  EXPECT_EQ(dic["looking"], sjis("見る"));
  EXPECT_EQ(dic["developers"], sjis("開発者"));  // the plural of the table's noun
  EXPECT_EQ(dic["used"], sjis("使われる"));      // a participle the table lists itself
  EXPECT_EQ(dic["t"], sjis("ない"));             // "can't" reads できる'ない
  ASSERT_EQ(dic.count("ve"), 1u);
  EXPECT_EQ(dic["ve"], "");  // "we've" adds nothing to 我々
}

TEST_F(EntryBuilderTest, GapFillsTakeOnlyWordsTheDataLacks) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(
      db.open(write_dictd(dir_.file("d"), {{"system", "system <n>\nシステム\nwhole\n"}}), &err));
  builder_.add_database(db, nullptr);
  builder_.add_gap_fills({{"system", {"系", kNoun}},
                          {"systems", {"システムズ", 0}},  // a plural of the data's noun
                          {"modify", {"変更する", kVerb}}});
  builder_.add_forms({});
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  EXPECT_EQ(dic["system"], sjis("システム"));
  EXPECT_EQ(dic["systems"], sjis("システム"));
  EXPECT_EQ(dic["modify"], sjis("変更する"));
  EXPECT_EQ(dic["modified"], sjis("変更する"));
  EXPECT_EQ(builder_.counts().gap_fills, 1u);
}

TEST_F(EntryBuilderTest, FormsReadAsTheirOwnPartOfSpeech) {
  auto dic = build(
      {
          {"kind", "kind <adj>\n親切な\nfriendly\n"},
          {"kind", "kind <n>\n種類\ntype\n"},
          {"kind", "kind <adj>\n優しい\ngentle\n"},
          {"change", "change <n>\n1. お釣り\nmoney back\n2. 変化\nalteration\n"},
          {"change", "change <v>\n変える\nto make different\n"},
          {"change", "change <n>\nお釣り\ncoins\n"},
          {"c", "c <n>\nハ\nnote\n"},
      },
      {});
  EXPECT_EQ(dic["kind"], sjis("親切な"));
  EXPECT_EQ(dic["kinds"], sjis("種類"));
  EXPECT_EQ(dic["kinder"], sjis("親切な"));
  EXPECT_EQ(dic["change"], sjis("お釣り"));
  EXPECT_EQ(dic["changing"], sjis("変える"));
  EXPECT_EQ(dic["changed"], sjis("変える"));
  EXPECT_EQ(dic["changes"], sjis("お釣り"));  // a plural and a verb's -s: the word's own
  EXPECT_EQ(dic.count("c"), 0u);              // a letter stays a letter
  EXPECT_EQ(builder_.counts().single_letters, 1u);
}

TEST_F(EntryBuilderTest, AnAdjectiveTakesTheEndingOfItsRendering) {
  const AdjectiveEndings endings = {{"本来", "な"}, {"唯一", "の"}, {"そう", "な"}};
  builder_.set_hints(nullptr, nullptr, &endings);
  auto dic = build(
      {
          {"original", "original <adj>\n本来\nfirst\n"},
          {"only", "only <adj>\n唯一\nalone\n"},
          {"so", "so <adj>\nそう\ntrue\n"},  // a word of kana takes none
          {"origin", "origin <n>\n本来\nbeginning\n"},
          {"proper", "proper <adj>\n問題\nx\n"},  // a word takes no ending unknown
          // A phrase's noun takes の where EDICT gives it no ending.
          {"in question", "in question <adj>\n問題\nunder discussion\n"},
          {"in origin", "in origin <adj>\n本来\nx\n"},
          {"in doubt", "in doubt\n問題\nx\n"},  // no adjective
      },
      {});
  EXPECT_EQ(dic["proper"], sjis("問題"));
  EXPECT_EQ(dic["in question"], sjis("問題の"));
  EXPECT_EQ(dic["in origin"], sjis("本来な"));
  EXPECT_EQ(dic["in doubt"], sjis("問題"));
  EXPECT_EQ(dic["original"], sjis("本来な"));
  EXPECT_EQ(dic["only"], sjis("唯一の"));
  EXPECT_EQ(dic["so"], sjis("そう"));
  EXPECT_EQ(dic["origin"], sjis("本来"));
}

TEST_F(EntryBuilderTest, AVerbReadsAsTheNounOfItsAction) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"create", "create <v>\n作る\nto make\n"},
                                                   {"file", "file <n>\nファイル\nrecord\n"}}),
                      &err));
  builder_.add_database(db, nullptr);
  EnglishLexicon lexicon;
  lexicon.add_wordnet_index("verb",
                            "notify v 1 1 @ 1 0 00\ncompile v 1 1 @ 1 0 00\n"
                            "compress v 1 1 @ 1 0 00\ncreate v 1 1 @ 1 0 00\n"
                            "files v 1 1 @ 1 0 00\nlocate v 1 1 @ 1 0 00\n");
  lexicon.add_wordnet_index("noun", "notify n 1 1 @ 1 0 00\n");
  const std::unordered_map<std::string, std::string> actions = {
      {"notification", "通知する"}, {"compilation", "編集する"}, {"compression", "圧縮する"},
      {"creation", "創造する"},     {"filesion", "整理する"},    {"location", "位置する"}};
  builder_.add_action_verbs(lexicon, actions);
  builder_.add_forms({});
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  struct Case {
    std::string_view word;
    std::string_view japanese;
  };
  const Case cases[] = {
      {"notify", "通知する"},  {"notified", "通知する"},
      {"compile", "編集する"}, {"compressing", "圧縮する"},
      {"locate", "位置する"},  {"create", "作る"},  // its own entry stays
      {"files", "ファイル"},                        // a form of an entry, no verb of its own
  };
  for (const Case& c : cases) EXPECT_EQ(dic[std::string(c.word)], sjis(c.japanese)) << c.word;
}

TEST_F(EntryBuilderTest, DerivesWordsThatExistFromWordsThatHaveAnEntry) {
  auto dic = build(
      {
          {"automatic", "automatic <adj>\n自動的な\nby itself\n"},
          {"correct", "correct <v>\n修正\nto put right\n"},
          {"correct", "correct <adj>\n正しい\nright\n"},
          {"compress", "compress <v>\n圧縮\nto press\n"},
          {"define", "define <v>\n定義する\nto state\n"},
          {"use", "use <v>\n使う\nto employ\n"},
          {"green", "green <adj>\n緑\ncolour\n"},
      },
      {});
  EnglishLexicon lexicon;
  lexicon.add_word_list(
      "automatically\ncorrectly\nuncompressed\nundefined\nrecompress\nunused\ngreenly\n"
      "compressed\n");
  builder_.add_derivations(lexicon);
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  struct Case {
    std::string_view word;
    std::string_view japanese;  // "" for none
  };
  const Case cases[] = {
      {"automatically", "自動的に"},
      {"correctly", "正しく"},  // from the adjective, not the verb
      {"uncompressed", "未圧縮の"},
      {"undefined", "未定義の"},
      {"recompress", "再圧縮する"},
      {"unused", ""},              // 使う names no action as a noun
      {"greenly", ""},             // 緑 takes no adverb ending
      {"compressed", "圧縮する"},  // a form, not replaced
  };
  for (const Case& c : cases) {
    auto it = dic.find(std::string(c.word));
    EXPECT_EQ(it == dic.end() ? "" : it->second, c.japanese.empty() ? "" : sjis(c.japanese))
        << c.word;
  }
  EXPECT_EQ(builder_.counts().derived, 5u);
}

TEST_F(EntryBuilderTest, PhrasesOfTheSourcesAndTheirForms) {
  // EDICT's phrases count only when WordNet knows them; its verbs have forms.
  const std::unordered_set<std::string> wordnet = {"run away", "keep on", "of the", "the sun"};
  builder_.set_phrase_lexicon(&wordnet);
  builder_.add_gap_fills({{"run away", {"走る", kVerb}},
                          {"run very fast", {"走る", kVerb}},
                          {"of the", {"走る", 0}},
                          {"the sun", {"走る", kNoun}},
                          // A phrase by its gloss's shape needs no WordNet lemma.
                          {"aware of", {"行く", 0, true}},
                          {"keen on", {"行く", 0}}});
  builder_.add_phrasal_verbs({"run away"});
  auto dic = build({{"keep on", "keep on <v>\n行く\nto continue\n"},
                    {"by the", "by the\n行く\nx\n"},
                    {"a lot", "a lot\n行く\nmuch\n"},
                    // Remarks of speech, which prose means word for word.
                    {"go away", "go away <interjection>\n行く\nleave\n"},
                    {"and how", "and how <phraseologicalUnit>\n行く\nyes\n"}},
                   {{"ran", {"run"}, kVerb}, {"kept", {"keep"}, kVerb}});
  const std::map<std::string, std::string> expected = {
      {"aware of", kGo},  {"keep on", kGo},       {"keeping on", kGo},
      {"keeps on", kGo},  {"kept on", kGo},       {"ran away", kRun},
      {"run away", kRun}, {"running away", kRun}, {"runs away", kRun},
  };
  EXPECT_EQ(dic, expected);
  EXPECT_EQ(builder_.counts().phrases, 3u);
  EXPECT_EQ(builder_.counts().phrase_forms, 6u);
}

TEST_F(EntryBuilderTest, PhraseThatReadsAsItsWordsIsLeftOut) {
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(write_dictd(dir_.file("d"), {{"dog", "dog\n犬\n"},
                                                   {"book", "book\n本\n"},
                                                   {"dog book", "dog book\n犬本\n"},
                                                   {"book dog", "book dog\n本屋\n"}}),
                      &err))
      << err;
  builder_.add_database(db, nullptr);
  builder_.drop_phrases_read_as_words();
  std::map<std::string, std::string> dic;
  for (const ImportEntry& e : builder_.entries()) dic[e.english] = e.japanese;
  const std::map<std::string, std::string> expected = {
      {"book", kBook}, {"book dog", kBook + "\x89\xae"}, {"dog", kDog}};
  EXPECT_EQ(dic, expected);
  EXPECT_EQ(builder_.counts().phrases, 1u);
}

TEST_F(EntryBuilderTest, CountsWhatItLeavesOut) {
  std::string long_word(70, 'l');
  auto dic = build(
      {
          {"00databaseinfo", "about\n"},
          {"ice cream", "ice cream <n>\nアイスクリーム\n"},
          {"e-mail", "e-mail <n>\nメール\n"},
          {"x", "x <n>\nX\nletter\n"},
          {"ohm", "ohm <n>\n\xe2\x84\xa6\nunit\n"},  // Ω sign: U+2126 has no Shift-JIS form
          {long_word, long_word + " <n>\n長い長い長い長い長い\nlong\n"},
          {"Dog", "dog <n>\n犬\nanimal\n"},  // index spelled with a capital
      },
      {});
  const ImportCounts& c = builder_.counts();
  EXPECT_EQ(c.headwords, 6u);
  EXPECT_EQ(c.not_a_word, 1u);  // e-mail; ice cream is a phrase
  EXPECT_EQ(c.phrases, 1u);
  EXPECT_EQ(c.no_japanese, 2u);  // x, and ohm whose only term has no kana or kanji
  EXPECT_EQ(c.too_long, 1u);
  EXPECT_EQ(dic["dog"], kDog);
  for (const auto& [english, japanese] : dic) {
    EXPECT_LE(english.size() + 1 + japanese.size(), kMaxEntryLine) << english;
  }
}

TEST_F(EntryBuilderTest, SkipsTranslationsShiftJisLacks) {
  // 丂 (U+4E02) has no Shift-JIS form; the next translation is taken.
  auto dic =
      build({{"luck", "luck <n>\n丂, 運\nfortune\n"}, {"odd", "odd <adj>\n丂\nstrange\n"}}, {});
  EXPECT_EQ(dic["luck"], "\x89\x5e");  // 運
  EXPECT_EQ(dic.count("odd"), 0u);
  EXPECT_EQ(builder_.counts().no_shift_jis, 1u);
}

TEST_F(EntryBuilderTest, TheFirstDatabaseWins) {
  DictdDatabase first, second;
  std::string err;
  ASSERT_TRUE(first.open(write_dictd(dir_.file("a"), {{"dog", "dog <n>\n犬\n"}}), &err));
  ASSERT_TRUE(second.open(
      write_dictd(dir_.file("b"), {{"dog", "dog <n>\n走る\n"}, {"book", "book <n>\n本\n"}}), &err));
  builder_.add_database(first, nullptr);
  builder_.add_database(second, nullptr);
  std::vector<ImportEntry> entries = builder_.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].english, "book");
  EXPECT_EQ(entries[1].japanese, kDog);
  EXPECT_EQ(builder_.counts().earlier_source, 1u);
}

}  // namespace
}  // namespace kvt
