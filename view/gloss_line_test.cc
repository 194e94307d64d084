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

// A line laid out as in the cases below: its glosses from dictionary, the
// words of known the reader's.
struct LayoutCase {
  const char* name;
  std::string line;
  std::set<std::string> known;  // the reader's
  size_t reach;
  std::string text;
  std::string glosses;
};

void expect_layouts(const std::map<std::string, std::string>& dictionary,
                    const std::vector<LayoutCase>& cases) {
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

TEST(GlossedLine, GlossesStartUnderTheirWordsAndWidenTheText) {
  const std::map<std::string, std::string> dictionary = {
      {"morning", "asa"}, {"sun", kSun}, {"an", "hitotsu"}, {"the", "sono"}, {"blank", ""}};
  expect_layouts(
      dictionary,
      {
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
      });
}

TEST(GlossedLine, APhraseIsOneGlossUnderItsFirstWord) {
  const std::map<std::string, std::string> dictionary = {
      {"gave", "ataeta"}, {"up", "ue"},      {"gave up", "akirameta"},   {"it", "sore"},
      {"as", "toshite"},  {"as well", "mo"}, {"as well as", "to douyou"}};
  expect_layouts(
      dictionary,
      {
          {"one gloss spanning the phrase",
           "So gave up.\n",
           {},
           300,
           "So gave up.\n",
           "   akirameta"},
          {"the phrase's gloss pushes the next word right",
           "gave up it\n",
           {},
           300,
           "gave up   it\n",
           "akirameta sore"},
          {"the longest phrase wins",
           "as well as it\n",
           {},
           300,
           "as well as it\n",
           "to douyou  sore"},
          {"a shorter phrase where the longer one is missing",
           "as well so\n",
           {},
           300,
           "as well so\n",
           "mo"},
          {"punctuation between the words ends the phrase",
           "gave, up\n",
           {},
           300,
           "gave,  up\n",
           "ataeta ue"},
          {"two blanks end the phrase", "gave  up\n", {}, 300, "gave   up\n", "ataeta ue"},
          {"a known phrase takes its words without a gloss",
           "So gave up.\n",
           {"gave up"},
           300,
           "So gave up.\n",
           ""},
          {"a known first word leaves the phrase glossed",
           "So gave up.\n",
           {"gave"},
           300,
           "So gave up.\n",
           "   akirameta"},
          {"a phrase that begins before the reach is laid out whole",
           "So gave up now\n",
           {},
           6,
           "So gave up",
           "   akirameta"},
      });
}

TEST(GlossedLine, MapsOffsetsAndColumnsBothWays) {
  // "an an" widened: "an      an"; the second word moves from offset 3 to column 8.
  const std::string hitotsu = "hitotsu";
  // Every word has the gloss; the words together make no phrase.
  const GlossOf gloss_of = [&](std::string_view unit) {
    return unit.find(' ') == std::string_view::npos ? &hitotsu : nullptr;
  };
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
