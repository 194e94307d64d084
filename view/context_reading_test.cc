#include "view/context_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/letter_index.h"
#include "common/testing.h"

namespace kvt {
namespace {

class ReadingInSentenceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new PosModel();
    load_ = PosModel::load(std::string(kPoslexFolder), model_);
  }
  static void TearDownTestSuite() { delete model_; }
  static PosModel* model_;
  static Status load_;
};
PosModel* ReadingInSentenceTest::model_ = nullptr;
Status ReadingInSentenceTest::load_;

TEST_F(ReadingInSentenceTest, TheLetterOfTheWordsTagThere) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  struct Case {
    const char* sentence;
    const char* word;
    std::optional<char> letter;
  } const cases[] = {
      {"He left the town.", "left", 'd'},
      {"Raise the left hand.", "left", 'a'},
      {"He found a job.", "found", 'd'},
      {"They found a school.", "They", std::nullopt},  // a pronoun has no sense lines
      // The whole word, not a word it begins.
      {"The leftovers were left.", "left", 'd'},
      // The sentence as the text holds it: the word in another case is not it.
      {"He left the town.", "Left", std::nullopt},
      {"He left the town.", "right", std::nullopt},
  };
  PosTagger tagger(*model_);
  for (const Case& c : cases) {
    EXPECT_EQ(reading_in_sentence(tagger, c.word, c.sentence, WordBytes::kShiftJis), c.letter)
        << c.word << " in " << c.sentence;
  }
}

TEST(ContextReaderTest, LoadsTheModelOnceAtTheFirstReading) {
  int loads = 0;
  ContextReader reader(
      [&](PosModel* model) {
        ++loads;
        return PosModel::load(std::string(kPoslexFolder), model);
      },
      WordBytes::kShiftJis);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(reader.reading_of("left", "He left the town."), 'd');
  EXPECT_EQ(reader.reading_of("left", "Raise the left hand."), 'a');
  EXPECT_EQ(loads, 1);
}

TEST(ContextReaderTest, EveryWordOfALineByItsOffset) {
  ContextReader reader(
      [](PosModel* model) { return PosModel::load(std::string(kPoslexFolder), model); },
      WordBytes::kShiftJis);
  const std::string line = "He left the left hand.";
  const std::vector<std::pair<size_t, char>> readings = reader.readings_in(line);
  // He and the have no sense lines; left is a past, then an adjective.
  EXPECT_EQ(readings, (std::vector<std::pair<size_t, char>>{{3, 'd'}, {12, 'a'}, {17, 'n'}}));
}

TEST(ContextReaderTest, AModelThatCannotBeLoadedGivesNoReading) {
  int loads = 0;
  ContextReader reader(
      [&](PosModel*) {
        ++loads;
        return Status::error("cannot open", "/nowhere/KVT.POS", "No such file or directory");
      },
      WordBytes::kShiftJis);
  EXPECT_EQ(reader.reading_of("left", "He left the town."), std::nullopt);
  EXPECT_EQ(reader.reading_of("left", "He left the town."), std::nullopt);
  EXPECT_EQ(loads, 1);
}

TEST(ContextRenderingTest, TheSenseBesideAnImportedEntryOnly) {
  const std::string raw = full_dictionary({"found:F", "found/*:F", "found/d:FIND", "found/v:F",
                                           "found/n:", "lead:L", "lead/*:OLD", "lead/d:LED",
                                           "own:O", "own/d:OWNED", "foundry:Y", "foundry/*:Y"});
  const LetterIndex index = build_index(raw);
  struct Case {
    const char* what;
    const char* word;
    const char* entry;
    std::optional<char> reading;
    std::optional<std::string> want;
  } const cases[] = {
      {"the reading's sense", "found", "F", 'd', "FIND"},
      {"no reading", "found", "F", std::nullopt, std::nullopt},
      {"no sense line of that letter", "found", "F", 'a', std::nullopt},
      {"a sense equal to the entry", "found", "F", 'v', std::nullopt},
      {"an empty sense", "found", "F", 'n', std::nullopt},
      {"an entry the user changed", "lead", "L", 'd', std::nullopt},
      {"an entry without a main line", "own", "O", 'd', std::nullopt},
      {"no sense of a longer word's", "foundry", "Y", 'd', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(context_rendering(raw, index, c.word, c.entry, c.reading), c.want) << c.what;
  }
}

}  // namespace
}  // namespace kvt
