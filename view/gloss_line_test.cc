#include "view/gloss_line.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kvt {
namespace {

// 太陽 and 「 in Shift-JIS.
const std::string kSun = "\x91\xbe\x97\x7a";
const std::string kOpen = "\x81\x75";

std::vector<EnglishWord> words_of(std::string_view line) {
  std::vector<EnglishWord> words;
  for_each_english_word(line, WordBytes::kShiftJis, [&](EnglishWord w) { words.push_back(w); });
  return words;
}

TEST(GlossedLine, GlossesStartUnderTheirWordsAndWidenTheText) {
  const std::map<std::string, std::string> dictionary = {
      {"morning", "asa"}, {"sun", kSun}, {"an", "hitotsu"}, {"the", "sono"}, {"blank", ""}};
  const struct {
    const char* name;
    std::string line;
    std::set<std::string> known;  // the reader's
    size_t reach;
    std::string text;
    std::string glosses;
  } cases[] = {
      {"glosses under their words",
       "The morning sun.\n",
       {},
       300,
       "The morning sun.\n",
       "    asa     " + kSun},
      {"a wide gloss pushes the next word right",
       "an an\n",
       {},
       300,
       "an      an\n",
       "hitotsu hitotsu"},
      {"a known word and one without an entry have none",
       "The sun rose.\n",
       {"sun"},
       300,
       "The sun rose.\n",
       ""},
      {"an empty gloss is none", "a blank line\n", {}, 300, "a blank line\n", ""},
      {"the rest of a glued word is glossed",
       kOpen + "the end\n",
       {},
       300,
       kOpen + "the end\n",
       "  sono"},
      {"nothing behind the reach", "an an an\n", {}, 4, "an      an", "hitotsu hitotsu"},
      {"an empty line", "\n", {}, 300, "\n", ""},
  };
  for (const auto& c : cases) {
    const GlossOf gloss_of = [&](std::string_view word) -> const std::string* {
      const auto found = dictionary.find(std::string(word));
      return found == dictionary.end() ? nullptr : &found->second;
    };
    const ReaderKnows knows = [&](std::string_view word) {
      return c.known.count(std::string(word)) > 0;
    };
    const GlossedLine laid(c.line, words_of(c.line), gloss_of, knows, c.reach);
    EXPECT_EQ(laid.text(), c.text) << c.name;
    EXPECT_EQ(laid.glosses(), c.glosses) << c.name;
  }
}

TEST(GlossedLine, MapsOffsetsAndColumnsBothWays) {
  // "an an" widened: "an      an"; the second word moves from offset 3 to column 8.
  const std::string hitotsu = "hitotsu";
  const GlossOf gloss_of = [&](std::string_view) { return &hitotsu; };
  const std::string line = "an an.\n";
  const GlossedLine laid(line, words_of(line), gloss_of, nullptr, 300);
  const struct {
    size_t at, column;
  } bytes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 8}, {4, 9}, {5, 10}, {6, 11}, {9, 14}};
  for (const auto& b : bytes) {
    EXPECT_EQ(laid.column_of(b.at), b.column) << b.at;
    EXPECT_EQ(laid.offset_at(b.column), b.at) << b.column;
  }
  // The layout's blanks belong to the byte left of them: no word is under them.
  for (size_t column = 3; column < 8; ++column) EXPECT_EQ(laid.offset_at(column), 2u) << column;
}

}  // namespace
}  // namespace kvt
