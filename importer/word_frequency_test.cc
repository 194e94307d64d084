/*
 * Feeds hand-written dictd lines to WordFrequency and checks the tier that comes back, first
 * through add_lines and then through read_frequency_file on a gzip file. One object takes many
 * lines, and each lookup sees what all of them left behind.
 */
#include "importer/word_frequency.h"

#include <gtest/gtest.h>

#include "importer/test_files.h"

namespace kvt {
namespace {

TEST(WordFrequencyTest, TagsBeforeAFormGiveItsTier) {
  WordFrequency f;
  f.add_lines(" [ichi1]  [news1]  [nf02]  権利 /ken ri/,  [ichi1] けんり /keɴɽi/\n(noun)\nright\n");
  f.add_lines(" [news1]  [nf16]  充電 /dʒuː/, [news1] じゅうでん /dʑɯː/\n(noun)\ncharging\n");
  // nf34 is the 34th block of 500 words, so it ends at word 17,000. That lies within the first
  // 24,000 and lifts the word to kCommon, where news2 alone would give kLessCommon.
  f.add_lines(" [news2]  [nf34]  変える /ka e/\n(verb)\nto change\n");
  f.add_lines("お釣り /o tsu ri/, おつり /otsɯɽi/\n(noun)\nchange\n");
  f.add_lines(" [ichi1]  国 /kɯni/\n(noun)\ncountry\nnot a head line [nf01] 嘘 /x/\n");
  struct Case {
    std::string_view rendering;
    int tier;
  };
  const Case cases[] = {
      {"権利", kCommonest},   {"けんり", kCommon}, {"充電", kCommon},    {"変える", kCommon},
      {"お釣り", kNotListed}, {"国", kCommon},     {"嘘", kNotListed},   {"権利の", kCommonest},
      {"充電する", kCommon},  {"の", kNotListed},  {"未知", kNotListed},
  };
  for (const Case& c : cases) EXPECT_EQ(f.tier(c.rendering), c.tier) << c.rendering;
}

TEST(WordFrequencyTest, AFormListedTwiceKeepsItsBestTier) {
  WordFrequency f;
  f.add_lines(" [news2]  生 /x/\n");
  f.add_lines(" [ichi1]  [nf03]  生 /y/\n");
  f.add_lines(" [spec2]  生 /z/\n");
  EXPECT_EQ(f.tier("生"), kCommonest);
}

TEST(WordFrequencyTest, ReadsAFileWhoseLinesCrossTheBlocksItIsReadIn) {
  ScratchDir dir;
  // Filler up to a few bytes before the first MiB, so that the tagged line
  // behind it is cut by the end of the first block read.
  std::string text;
  // The filler has 7 bytes, so the loop stops at 1,048,565, which is 11 short of the MiB: the cut
  // falls just behind the '[' of [nf02].
  const std::string filler = "(noun)\n";
  while (text.size() + filler.size() < (1u << 20) - 8) text += filler;
  text += " [ichi1]  [nf02]  権利 /k/\n [news2]  生 /n/";  // no line end at the end
  write_gzip(dir.file("jpn.dict.dz"), text);
  WordFrequency f;
  std::string err;
  ASSERT_TRUE(read_frequency_file(dir.file("jpn.dict.dz"), &f, &err)) << err;
  EXPECT_EQ(f.tier("権利"), kCommonest);
  EXPECT_EQ(f.tier("生"), kLessCommon);
  EXPECT_FALSE(read_frequency_file(dir.file("none.dict.dz"), &f, &err));
  EXPECT_NE(err.find("none.dict.dz"), std::string::npos) << err;
}

}  // namespace
}  // namespace kvt
