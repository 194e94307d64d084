#include "converter/reading/sense_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/letter_index.h"
#include "converter/reading/sense_chooser.h"

namespace kvt {
namespace {

// The letters of the sense lines the sense chooser asks for.
constexpr std::string_view kLetters = "*nvgdarcp";

// A dictionary of the lines under the header of their letter (all of w).
std::string w_dictionary(const std::vector<std::string>& lines) {
  std::string raw;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    raw += std::string(1, letter) + "=\r\n";
    if (letter == 'W') {
      for (const std::string& line : lines) raw += line + "\r\n";
    }
  }
  return raw;
}

// Each word asked as the table would be asked, in two rounds: the memo's
// answers, kept or not, are the table's.
void expect_answers_as_table(const LookupTable& table, const std::vector<std::string>& words) {
  SenseMemo memo(table);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& word : words) {
      const std::optional<std::string_view> main = table.find(word);
      ASSERT_TRUE(main) << word;
      for (char letter : kLetters) {
        EXPECT_EQ(memo.find(word, *main, letter), table.find(sense_key(word, letter)))
            << word << "/" << letter << " round " << round;
      }
      // Whether the word reads in context, from the slot its "*" line filled.
      EXPECT_EQ(memo.made_beside(word, *main), reads_in_context(table, word, &*main))
          << word << " round " << round;
    }
  }
}

TEST(SenseMemoTest, AnswersAsTheTableForEveryLetterAndCase) {
  const std::string raw = w_dictionary({
      "wind:kaze",
      "wind/*:kaze",
      "wind/v:maku",
      "wind/d:maita",
      "wood:ki",
      "wood/*:ki",
      "wood/p:",  // a name's line, empty
      "wood/c:",
      "wool:yomo",
      "wool/*:keito",  // the main rendering was changed since the senses were made
      "wool/n:keito",
      "word:kotoba",
  });
  const LookupTable table(raw, build_index(raw));
  expect_answers_as_table(table, {"wind", "Wind", "WOOD", "wood", "wool", "word", "Wind"});
}

TEST(SenseMemoTest, EntriesSharingAPlaceKeepTheirOwnAnswers) {
  // More entries than the memo has places, most with a line of every letter:
  // some entries share a place, and some of an entry's letters do.
  std::vector<std::string> lines, words;
  for (size_t i = 0; i < 2 * SenseMemo::kSlots; ++i) {
    const std::string word = "w" + std::to_string(i);
    words.push_back(word);
    lines.push_back(word + ":m" + std::to_string(i));
    for (char letter : kLetters) {
      // Every third entry's "*" line holds its main rendering.
      const char mark = letter == '*' && i % 3 == 0 ? 'm' : letter;
      if (i % 5 != 0) lines.push_back(word + "/" + letter + ":" + mark + std::to_string(i));
    }
  }
  const std::string raw = w_dictionary(lines);
  const LookupTable table(raw, build_index(raw));
  expect_answers_as_table(table, words);
}

}  // namespace
}  // namespace kvt
