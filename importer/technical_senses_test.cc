#include "importer/technical_senses.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(TechnicalRenderings, WordsOfComputingGlossesTakeTheirHeadwordsOrParts) {
  const std::string edict =
      "バグ /(n) (comp) (computer) bug/\n"
      "虫 [むし] /(n) insect/bug/(P)/\n"                       // no (comp): not counted
      "アーカイブ・ライブラリ /(n) (comp) archive library/\n"  // one vote each
      "クラス・ライブラリ /(n) (comp) class library (as in C++)/\n"
      "カーネル /(n) (comp) kernel/\n"
      "核 [かく] /(n) (comp) kernel/nucleus/\n"
      "インストール /(n,vs) (comp) installation/install/(P)/\n"
      "インスコ /(n) (comp) (sl) install/\n"
      "共有メモリ /(n) (comp) shared memory/\n"  // no parts to align
      "メトロポリタンエリアネットワーク /(n) (comp) metropolitan area network/MAN/\n"
      // (comp) marks its own sense only
      "けい線 [けいせん] /(n) (1) ruled line/rule/(n) (2) (comp) border/(P)/\n"
      "通報 [つうほう] /(n,vs) (1) report/tip/(n,vs) (2) (math) (comp) message/(P)/\n"
      // the parts name the words of the first gloss, not of its synonyms
      "システム・フォローアップ /(n) (comp) system follow-up/post-implementation review/\n"
      "ユーザ・フォローアップ /(n) (comp) user follow-up/customer review/\n"
      // a common word's compounds say nothing of the word alone
      "アクセス・タイム /(n) (comp) access time/\n"
      "オーバヘッド・タイム /(n) (comp) overhead time/\n"
      // as many votes: the only katakana one, else none
      "出力データ [しゅつりょくデータ] /(n) (comp) output/\n"
      "標準入出力 [ひょうじゅんにゅうしゅつりょく] /(n) (comp) output/\n";
  KnownWordList common;
  common.add_lines("time\nkernel\n");
  const auto r = technical_renderings(edict, common);
  const struct {
    const char* word;
    const char* rendering;  // "" for none
  } cases[] = {
      {"bug", "バグ"},
      {"library", "ライブラリ"},  // two aligned votes
      {"archive", ""},
      {"class", ""},                // one vote only
      {"kernel", "カーネル"},       // common, but a gloss of its own; of a tie the katakana
      {"install", "インストール"},  // the common word's entry counts once more
      {"shared", ""},
      {"insect", ""},
      {"man", ""},  // an acronym's gloss
      {"rule", ""},
      {"border", "けい線"},
      {"report", ""},
      {"message", "通報"},
      {"review", ""},
      {"time", ""},
      {"access", ""},  // one vote
      {"overhead", ""},
      {"output", ""},
  };
  for (const auto& c : cases) {
    const auto it = r.find(c.word);
    EXPECT_EQ(it == r.end() ? "" : it->second, c.rendering) << c.word;
  }
}

}  // namespace
}  // namespace kvt
