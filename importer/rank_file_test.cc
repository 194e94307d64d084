#include "importer/rank_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/known_words.h"
#include "common/testing.h"

namespace kvt {
namespace {

TEST(RankFile, CarriesTheCommonestWordsFirst) {
  KnownWordList top;
  EXPECT_EQ(top.add_lines(english_ranks(), 100), 100u);
  for (const char* common : {"the", "you", "and", "of", "to"}) EXPECT_TRUE(top.knows(common));
  EXPECT_FALSE(top.knows("superciliousness"));
  KnownWordList all;
  EXPECT_EQ(all.add_lines(english_ranks()), 20000u);
  EXPECT_EQ(all.size(), 20000u);  // no word twice, every line one word
  EXPECT_NE(english_ranks().find("# ISC License"), std::string::npos);
}

TEST(RankFile, WritesOnlyWhatChanged) {
  ScratchDir dir;
  const std::string path = dir.file("KVT.RNK");
  bool written = false;
  ASSERT_TRUE(write_rank_file(path, "the\nof\n", &written).ok());
  EXPECT_TRUE(written);
  ASSERT_TRUE(write_rank_file(path, "the\nof\n", &written).ok());
  EXPECT_FALSE(written);
  ASSERT_TRUE(write_rank_file(path, "the\nand\n", &written).ok());
  EXPECT_TRUE(written);
  std::stringstream now;
  now << std::ifstream(path).rdbuf();
  EXPECT_EQ(now.str(), "the\nand\n");
  EXPECT_FALSE(write_rank_file(dir.file("no/such/folder/KVT.RNK"), "the\n", &written).ok());
}

}  // namespace
}  // namespace kvt
