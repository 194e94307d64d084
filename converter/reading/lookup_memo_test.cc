#include "converter/reading/lookup_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "common/testing.h"

namespace kvt {
namespace {

TEST(LookupMemoTest, AnswersAsTheTableWhateverWasAskedBefore) {
  const std::string dic =
      full_dictionary({"give up:A", "give in:B", "in order to:C", "gave:D", "give up on it to:E"});
  const LookupTable table(dic, build_index(dic));
  LookupMemo memo(&table);
  // Keys asked twice, alike in their slots or their case, and one too long to be kept.
  const std::string keys[] = {
      "give up", "Give Up", "give in", "give ", "give up ", "in order ", "in order", "in order to",
      "IN ORDER TO", "gave", "gave ", "in order to in order to in order to", "give up", "give ",
      // Bytes beside the capitals, of Shift-JIS, and keys
      // of the longest kept length and one past it.
      "[ive up", "{ive up", "@ave", "`ave", "give\x82\x60", "give\x82\x80", "GIVE UP ON IT ",
      "give up on it  ", "Give Up On It To", "give up on it to "};
  for (int round = 0; round < 2; ++round) {
    for (const std::string& key : keys) {
      if (key.back() == ' ') {
        EXPECT_EQ(memo.phrase_goes_on(key), table.phrase_goes_on(key)) << key;
        std::string scratch;
        EXPECT_EQ(memo.marks_after(key.substr(0, key.size() - 1), &scratch),
                  table.phrase_marks(key))
            << key;
      } else {
        EXPECT_EQ(memo.find_phrase(key), table.find_phrase(key)) << key;
      }
    }
  }
}

TEST(LookupMemoTest, APrefixAndItsPhraseAnswerAsTheTable) {
  const std::string dic =
      full_dictionary({"give up:A", "give up on:B", "in order to:C", "as well as:D", "as well:E"});
  const LookupTable table(dic, build_index(dic));
  LookupMemo memo(&table);
  // A prefix that is a phrase too, one that is none, one that goes on
  // nowhere, one asked alone before, and one too long to be kept.
  const std::string prefixes[] = {"give up ", "Give Up ",    "in order ", "as well ",
                                  "gave up ", "as well as ", "AS WELL ",  "in order to in order "};
  EXPECT_EQ(memo.phrase_marks("as well "), table.phrase_marks("as well "));
  for (int round = 0; round < 2; ++round) {
    for (const std::string& prefix : prefixes) {
      const std::string words = prefix.substr(0, prefix.size() - 1);
      const LookupMemo::PrefixAnswers answers = memo.marks_and_phrase(prefix);
      EXPECT_EQ(answers.marks, table.phrase_marks(prefix)) << prefix;
      EXPECT_EQ(answers.phrase, table.find_phrase(words)) << prefix;
      // What was kept answers the one-key questions too.
      EXPECT_EQ(memo.find_phrase(words), table.find_phrase(words)) << prefix;
    }
  }
}

}  // namespace
}  // namespace kvt
