#include "converter/reading/known_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/testing.h"

namespace kvt {
namespace {

// A dictionary folder with KVT.KNW ("cat") and KVT.RNK ("the", "of", "dog"),
// and another list ("bird") outside it.
class KnownChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.file("KVT.KNW")) << "# mine\ncat\n";
    std::ofstream(dir_.file("KVT.RNK")) << "# commonest first\nthe\nof\ndog\n";
    std::ofstream(dir_.file("other.knw")) << "bird\n";
  }
  ScratchDir dir_;
  ScopedEnv kvt_{"KVT", dir_.prefix()};
};

TEST_F(KnownChoiceTest, ChoosesTheListsAndTheLevel) {
  const std::string other = dir_.file("other.knw");
  const struct {
    Format format;
    std::optional<std::string> list;
    std::optional<size_t> level;
    bool used;
    const char* known;  // the words among cat, bird, the, of, dog that count as known
  } cases[] = {
      {Format::kHtml, std::nullopt, std::nullopt, true, "cat"},
      {Format::kTsv, other, std::nullopt, true, "bird"},
      {Format::kBracket, "none", std::nullopt, false, ""},
      {Format::kBracket, std::nullopt, 2, true, "cat the of"},
      {Format::kBracket, "none", 3, true, "the of dog"},
      {Format::kBracket, std::nullopt, 0, false, ""},
      {Format::kReplace, std::nullopt, std::nullopt, false, ""},
      {Format::kReplace, "none", std::nullopt, false, ""},
      {Format::kReplace, other, std::nullopt, true, "bird"},
      {Format::kReplace, std::nullopt, 1, true, "cat the"},
      {Format::kReplace, other, 0, false, ""},
  };
  for (const auto& c : cases) {
    KnownWordList known;
    bool used = !c.used;
    std::string hint;
    ASSERT_TRUE(
        load_known_words(c.format, KnownChoice{c.list, c.level}, &known, &used, &hint).ok());
    EXPECT_EQ(used, c.used) << c.known;
    std::string found;
    for (const char* w : {"cat", "bird", "the", "of", "dog"}) {
      if (known.knows(w)) found += (found.empty() ? "" : " ") + std::string(w);
    }
    EXPECT_EQ(found, c.known);
  }
}

TEST_F(KnownChoiceTest, AFileAskedForMustExist) {
  std::remove(dir_.file("KVT.RNK").c_str());
  std::remove(dir_.file("KVT.KNW").c_str());
  const struct {
    std::optional<std::string> list;
    std::optional<size_t> level;
    const char* missing;
  } cases[] = {{dir_.file("nothing.knw"), std::nullopt, "nothing.knw"},
               {std::nullopt, 100, "KVT.RNK"}};
  for (const auto& c : cases) {
    KnownWordList known;
    bool used = false;
    std::string hint;
    const Status s =
        load_known_words(Format::kHtml, KnownChoice{c.list, c.level}, &known, &used, &hint);
    EXPECT_NE(s.message().find(c.missing), std::string::npos) << s.message();
    EXPECT_FALSE(hint.empty());
  }
  // Without KVT.KNW and without a level nothing is known, and nothing fails.
  KnownWordList known;
  bool used = true;
  std::string hint;
  EXPECT_TRUE(load_known_words(Format::kHtml, KnownChoice{}, &known, &used, &hint).ok());
  EXPECT_FALSE(used);
}

}  // namespace
}  // namespace kvt
