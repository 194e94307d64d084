#include "importer/word_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

TEST(WordSet, FirstInsertOfAWordWinsAndEveryWordIsFound) {
  // Enough words to grow the set several times, each added twice; the
  // prefixes of one another share their first bytes, the empty word is one too.
  std::vector<std::string> words = {"", "a", "ab", "abc"};
  for (int i = 0; i < 5000; ++i) words.push_back("w" + std::to_string(i));
  WordSet set;
  for (const std::string& w : words) EXPECT_TRUE(set.insert(w)) << w;
  for (const std::string& w : words) EXPECT_FALSE(set.insert(std::string(w))) << w;
  EXPECT_EQ(set.size(), words.size());
  for (const std::string& w : words) EXPECT_TRUE(set.contains(w)) << w;
  for (std::string_view absent : {"b", "abcd", "w5000", "w"}) {
    EXPECT_FALSE(set.contains(absent)) << absent;
  }
}

TEST(WordSet, EmptySetHoldsNothingAndReserveKeepsTheWords) {
  WordSet set;
  EXPECT_FALSE(set.contains(""));
  EXPECT_FALSE(set.contains("book"));
  EXPECT_TRUE(set.insert(std::string_view()));
  EXPECT_TRUE(set.insert("book"));
  set.reserve(100000);
  EXPECT_TRUE(set.contains(""));
  EXPECT_TRUE(set.contains("book"));
  EXPECT_FALSE(set.insert("book"));
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace kvt
