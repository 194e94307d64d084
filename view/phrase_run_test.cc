#include "view/phrase_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

// The lines of a text (each ending with '\n') with the words the viewer takes.
WordedLineAt lines_of(const std::vector<std::string>& lines) {
  return [lines](long long i) -> std::optional<WordedLine> {
    if (i < 0 || i >= static_cast<long long>(lines.size())) return std::nullopt;
    WordedLine l{lines[static_cast<size_t>(i)], {}};
    for_each_english_word(l.text, WordBytes::kShiftJis,
                          [&](const EnglishWord& w) { l.words.push_back(w); });
    return l;
  };
}

std::vector<std::string> run_words(const WordRun& run) {
  std::vector<std::string> out;
  for (const RunWord& w : run.words) out.push_back(w.lower);
  return out;
}

TEST(WordRun, JoinsTheWordsThatKvtJoins) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    long long line;
    size_t k;
    std::vector<std::string> words;
    size_t cursor;
  } const cases[] = {
      {"one blank apart, lower-cased", {"He Gave Up.\n"}, 0, 1, {"he", "gave", "up"}, 1},
      {"two blanks end the run", {"gave  up\n"}, 0, 0, {"gave"}, 0},
      {"a comma ends it", {"so, he gave up\n"}, 0, 2, {"he", "gave", "up"}, 1},
      {"a line end inside a paragraph",
       {"he gave\n", "up now\n"},
       1,
       0,
       {"he", "gave", "up", "now"},
       2},
      {"blanks before the line end", {"gave  \n", "up\n"}, 0, 0, {"gave", "up"}, 0},
      {"an empty line ends a paragraph", {"gave\n", "\n", "up\n"}, 0, 0, {"gave"}, 0},
      {"an indented line starts one", {"gave\n", "  up\n"}, 1, 0, {"up"}, 0},
      {"a line without its line end", {"gave"}, 0, 0, {"gave"}, 0},
      {"five each side at most",
       {"a b c d e f g h i j k l m\n"},
       0,
       6,
       {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       5},
      {"a glued word stands apart",
       {"say \x81\x75up\n"},  // "say 「up"
       0,
       1,
       {"up"},
       0},
  };
  for (const Case& c : cases) {
    const WordRun run = word_run(lines_of(c.lines), c.line, c.k);
    EXPECT_EQ(run_words(run), c.words) << c.what;
    EXPECT_EQ(run.cursor, c.cursor) << c.what;
  }
}

TEST(WordRun, WordsKeepTheirPlaceInTheText) {
  const WordRun run = word_run(lines_of({"we gave\n", "Up\n"}), 1, 0);
  ASSERT_EQ(run.words.size(), 3u);
  EXPECT_EQ(run.words[1].line, 0);
  EXPECT_EQ(run.words[1].at, 3u);
  EXPECT_EQ(run.words[2].line, 1);
  EXPECT_EQ(run.words[2].at, 0u);
  EXPECT_EQ(run.words[2].length, 2u);
}

TEST(WordRun, NoWordThereIsAnEmptyRun) {
  EXPECT_TRUE(word_run(lines_of({"gave up\n"}), 0, 2).words.empty());
  EXPECT_TRUE(word_run(lines_of({"gave up\n"}), 3, 0).words.empty());
}

TEST(CoveringPhrases, LongestFirstAndEachHoldsTheWord) {
  struct Case {
    std::vector<std::string> lines;
    size_t k;
    std::vector<std::string> phrases;
  } const cases[] = {
      {{"gave up\n"}, 0, {"gave up"}},
      {{"gave up\n"}, 1, {"gave up"}},
      {{"he gave up\n"}, 1, {"he gave up", "he gave", "gave up"}},
      {{"alone\n"}, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(covering_phrases(word_run(lines_of(c.lines), 0, c.k)), c.phrases) << c.lines[0];
}

TEST(CoveringPhrases, NoneLongerThanAPhraseMayBe) {
  const std::vector<std::string> phrases =
      covering_phrases(word_run(lines_of({"a b c d e f g h\n"}), 0, 3));
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(phrases.front(), "a b c d e f");
  EXPECT_EQ(phrases[1], "b c d e f g");
  EXPECT_EQ(phrases[2], "c d e f g h");
  for (const std::string& p : phrases) EXPECT_NE(p.find('d'), std::string::npos) << p;
  EXPECT_EQ(phrases.back(), "d e");
}

}  // namespace
}  // namespace kvt
