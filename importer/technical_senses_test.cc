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
      "メトロポリタンエリアネットワーク /(n) (comp) metropolitan area network/MAN/\n";
  const auto r = technical_renderings(edict);
  const struct {
    const char* word;
    const char* rendering;  // "" for none
  } cases[] = {
      {"bug", "バグ"},
      {"library", "ライブラリ"},  // two aligned votes
      {"archive", ""},
      {"class", ""},                // one vote only
      {"kernel", "カーネル"},       // a tie goes the same way every time
      {"install", "インストール"},  // the common word's entry counts once more
      {"shared", ""},
      {"insect", ""},
      {"man", ""},  // an acronym's gloss
  };
  for (const auto& c : cases) {
    const auto it = r.find(c.word);
    EXPECT_EQ(it == r.end() ? "" : it->second, c.rendering) << c.word;
  }
}

}  // namespace
}  // namespace kvt
