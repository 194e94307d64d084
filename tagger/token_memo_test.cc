#include "tagger/token_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(TokenMemoTest, FindsOnlyTheTokenAsItWasPut) {
  TokenMemo<int> memo;
  memo.put("left", false, 1);
  struct Case {
    std::string token;
    bool start;
    bool found;
  };
  const Case cases[] = {
      {"left", false, true},
      {"left", true, false},   // at a sentence's start a token may take other tags
      {"Left", false, false},  // a capital may make a name
      {"lef", false, false},   // a prefix of the token
      {"lefts", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    const int* value = memo.find(c.token, c.start);
    EXPECT_EQ(value != nullptr, c.found) << c.token << " " << c.start;
    if (value && c.found) {
      EXPECT_EQ(*value, 1);
    }
  }
}

TEST(TokenMemoTest, AnotherTokenPutInItsPlaceReplacesIt) {
  TokenMemo<int> memo;
  // Tokens enough that some share a place: each found is still its own.
  for (int i = 0; i < 3 * static_cast<int>(TokenMemo<int>::kEntries); ++i) {
    memo.put("w" + std::to_string(i), false, i);
  }
  for (int i = 0; i < 3 * static_cast<int>(TokenMemo<int>::kEntries); ++i) {
    if (const int* value = memo.find("w" + std::to_string(i), false)) {
      EXPECT_EQ(*value, i);
    }
  }
  EXPECT_NE(memo.find("w" + std::to_string(3 * TokenMemo<int>::kEntries - 1), false), nullptr);
}

TEST(TokenMemoTest, ALongTokenIsNotRemembered) {
  TokenMemo<int> memo;
  const std::string longest(TokenMemo<int>::kLongest, 'a');
  const std::string longer = longest + "a";
  memo.put(longest, false, 1);
  memo.put(longer, false, 2);
  ASSERT_NE(memo.find(longest, false), nullptr);
  EXPECT_EQ(*memo.find(longest, false), 1);
  EXPECT_EQ(memo.find(longer, false), nullptr);
}

}  // namespace
}  // namespace kvt
