#include "converter/reading/lookup_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "common/testing.h"

namespace kvt {
namespace {

TEST(LookupMemoTest, AnswersAsTheTableWhateverWasAskedBefore) {
  const std::string dic = full_dictionary({"give up:A", "give in:B", "in order to:C", "gave:D"});
  const LookupTable table(dic, build_index(dic));
  LookupMemo memo(&table);
  // Keys asked twice, alike in their slots or their case, and one too long to be kept.
  const std::string keys[] = {"give up",  "Give Up",     "give in",
                              "give ",    "give up ",    "in order ",
                              "in order", "in order to", "IN ORDER TO",
                              "gave",     "gave ",       "in order to in order to in order to",
                              "give up",  "give "};
  for (int round = 0; round < 2; ++round) {
    for (const std::string& key : keys) {
      if (key.back() == ' ') {
        EXPECT_EQ(memo.phrase_goes_on(key), table.phrase_goes_on(key)) << key;
      } else {
        EXPECT_EQ(memo.find_phrase(key), table.find_phrase(key)) << key;
      }
    }
  }
}

}  // namespace
}  // namespace kvt
