#include "converter/reading/known_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// Writes what reaches it as text: a known word as {word}, a glossed one as
// word(rendering), an unknown one as word?.
class Recorder final : public GlossWriter {
 public:
  void other(std::string_view bytes) override { out += bytes; }
  void word(std::string_view word, const std::string_view* rendering) override {
    out += std::string(word) + (rendering ? "(" + std::string(*rendering) + ")" : "?");
  }
  void known(std::string_view word) override { out += "{" + std::string(word) + "}"; }
  void line_end() override { out += "|"; }
  void finish() override { out += "."; }
  std::string out;
};

TEST(KnownFilter, KnownWordsGoOutWithoutTheirRendering) {
  KnownWordList known;
  known.add_lines("walk\nthe\n");
  Recorder writer;
  WordTally tally(false);
  KnownFilter filter(&known, &writer, &tally);
  const std::string_view walk = "WALK";
  const std::string_view dog = "INU";
  const struct {
    const char* word;
    const std::string_view* rendering;
  } tokens[] = {
      {"The", nullptr}, {"dog", &dog}, {"walked", &walk}, {"Walked", &walk}, {"fast", nullptr}};
  for (const auto& t : tokens) {
    tally.add(t.word, t.rendering != nullptr);
    filter.word(t.word, t.rendering);
    filter.other(" ");
  }
  filter.line_end();
  filter.finish();
  EXPECT_EQ(writer.out, "{The} dog(INU) {walked} {Walked} fast? |.");
  EXPECT_EQ(tally.known(), 3u);
  EXPECT_EQ(tally.reading_summary(),
            "known 3 (60.0 %), glossed 1 (20.0 %), unknown 1 (20.0 %) of the word tokens\n"
            "known + glossed 80.0 %: adequate reading (95 %) not reached, comfortable reading "
            "(98 %) not reached\n");
}

TEST(KnownFilter, AnswersAreKeptPerEntryAndDroppedWordsBySpelling) {
  KnownWordList known;
  known.add_lines("the\nbook\n");
  Recorder writer;
  KnownFilter filter(&known, &writer);
  // One entry's rendering for both spellings of book; one empty rendering
  // for every word the dictionary drops, wherever it lies.
  const std::string_view book = "HON";
  const std::string_view dropped;
  const struct {
    const char* word;
    const std::string_view* rendering;
  } tokens[] = {{"Book", &book},  {"book", &book},    {"the", &dropped},
                {"of", &dropped}, {"books", nullptr}, {"cook", nullptr}};
  for (const auto& t : tokens) {
    filter.word(t.word, t.rendering);
    filter.other(" ");
  }
  EXPECT_EQ(writer.out, "{Book} {book} {the} of() {books} cook? ");
}

TEST(KnownFilter, ReadingSharesTellTheThresholdsInWholeTokens) {
  const struct {
    size_t tokens, found, known_found, known_lacking;
    const char* verdict;
  } cases[] = {
      {100, 95, 0, 0, "adequate reading (95 %) reached, comfortable reading (98 %) not reached"},
      {2000, 1899, 0, 0, "adequate reading (95 %) not reached"},
      {100, 90, 50, 8, "adequate reading (95 %) reached, comfortable reading (98 %) reached"},
  };
  for (const auto& c : cases) {
    WordTally tally(false);
    for (size_t i = 0; i < c.tokens; ++i) tally.add("w", i < c.found);
    for (size_t i = 0; i < c.known_found; ++i) tally.add_known(true);
    for (size_t i = 0; i < c.known_lacking; ++i) tally.add_known(false);
    EXPECT_NE(tally.reading_summary().find(c.verdict), std::string::npos)
        << tally.reading_summary();
  }
  EXPECT_EQ(WordTally(false).reading_summary(), "");
}

}  // namespace
}  // namespace kvt
