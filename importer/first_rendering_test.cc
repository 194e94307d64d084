#include "importer/first_rendering.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(FirstRendering, TakesTheFirstSenseWithoutItsMarks) {
  const struct {
    std::string definition;
    std::string rendering;
  } cases[] = {
      {"本", "本"},
      {"  本　", "本"},
      {"本、書物", "本"},
      {"本，書物", "本"},
      {"本; 帳簿", "本"},
      {"本／帳簿", "本"},
      {"{名} 本 {動} 予約する", "本"},
      {"本 {名}", "本"},
      {"｛名｝本", "本"},
      {"〔計画・習慣などを〕やめる、断念する", "やめる"},
      {"《植物》バラ", "バラ"},
      {"【名】本", "本"},
      {"(人を)励ます", "励ます"},
      {"（〔人を〕）励ます", "励ます"},
      {"走る ◆note", "走る"},
      {"猫 ■・The cat sat. / 猫が座った。", "猫"},
      {"、 ; 本", "本"},
      {"ニュー・ヨーク", "ニュー・ヨーク"},
      {"一行目\n二行目", "一行目"},
      {"＝<→color>", ""},
      {"〔注〕", ""},
      {"", ""},
      // Characters that share their first bytes with a mark are text.
      {"本〜、書物", "本〜"},
      {"〜〔注〕本", "〜本"},
      // A character of four bytes, inside an annotation and outside it.
      {"𠮷野家、店", "𠮷野家"},
      {"〔𠮷〕本", "本"},
      // Only the bracket awaited closes: 〔 stays open over ）.
      {"〔注）本", ""},
      // A sequence cut at the end stays as it stands.
      {"本\xE3\x80", "本\xE3\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_rendering(c.definition), c.rendering) << c.definition;
  }
}

}  // namespace
}  // namespace kvt
