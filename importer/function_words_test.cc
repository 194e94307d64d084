#include "importer/function_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace kvt {
namespace {

// A word listed twice in one table silently takes the later row's rendering
// and classes, so an added row must replace the old one, not follow it.
TEST(FunctionWordsTest, NoTableListsAWordTwice) {
  for (auto table : {function_words(), own_words()}) {
    std::set<std::string_view> seen;
    for (const FunctionWord& word : table) {
      EXPECT_TRUE(seen.insert(word.english).second) << word.english;
    }
  }
}

}  // namespace
}  // namespace kvt
