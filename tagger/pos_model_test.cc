#include "tagger/pos_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace kvt {
namespace {

// A trigram file of two tags: nn punc, with the counts given (8 of them).
std::string trigram_file(const std::vector<double>& counts) {
  std::string f = "NgramBin_2 3\nnn punc \nnn punc \n";
  for (double c : counts) {
    uint64_t bits;
    std::memcpy(&bits, &c, 8);
    bits = __builtin_bswap64(bits);
    f.append(reinterpret_cast<const char*>(&bits), 8);
  }
  return f;
}

TEST(PosModel, ReadsTheLexiconsTagsAndSkipsThoseOutsideTheSet) {
  PosModel model;
  ASSERT_EQ(model.read_lexicon("MNCL\n(\"left\" ((jj -8.774) (1 -4.7) (vbd -6.071) ) () )\n"
                               "(\"'s\" ((pos -0.077) ) () )\n"),
            "");
  const std::span<const Emission> left = model.emissions("left");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].tag, PennTag::kJJ);
  EXPECT_FLOAT_EQ(left[1].log_p, -6.071f);
  EXPECT_EQ(model.emissions("'s")[0].tag, PennTag::kPOS);
  EXPECT_TRUE(model.emissions("right").empty());
}

TEST(PosModel, ALexiconLineWithoutItsProbabilityIsRefused) {
  PosModel model;
  EXPECT_EQ(model.read_lexicon("MNCL\n(\"left\" ((jj) ) () )\n"),
            "line 2 holds no probability after jj");
}

TEST(PosModel, ANegativeCountRepeatsTheCountBeforeIt) {
  // nn nn -> nn 3, punc 1; nn punc -> 1, 1 (a repeat); punc nn -> 1 1; punc punc -> 1 3
  PosModel model;
  ASSERT_EQ(model.read_trigrams(trigram_file({3, 1, -4, 1, 1, 3})), "");
  EXPECT_NEAR(model.transition(PennTag::kNN, PennTag::kNN, PennTag::kNN), std::log(0.75), 1e-6);
  EXPECT_NEAR(model.transition(PennTag::kNN, PennTag::kPunc, PennTag::kPunc), std::log(0.5), 1e-6);
  EXPECT_NEAR(model.transition(PennTag::kPunc, PennTag::kPunc, PennTag::kPunc), std::log(0.75),
              1e-6);
}

TEST(PosModel, ABrokenTrigramFileIsRefused) {
  struct Case {
    std::string bytes;
    std::string cause;
  };
  const Case cases[] = {
      {"NgramBin_2 3\nnn\n", "its header is cut short"},
      {"NgramBin_2 2\nnn\nnn\n", "no tag trigram model (\"NgramBin_2 3\")"},
      {"NgramBin_2 3\nnn punc\npunc nn\n", "its two tag lists differ"},
      {trigram_file({3, 1, 1}), "it holds fewer counts than its tags need"},
      {trigram_file({-2, 1, 1, 1, 1, 1, 1, 1}), "a repeat count stands where no count does"},
  };
  for (const Case& c : cases) {
    PosModel model;
    EXPECT_EQ(model.read_trigrams(c.bytes), c.cause) << c.cause;
  }
}

TEST(PosModel, AMissingFileIsNamed) {
  PosModel model;
  const Status s = PosModel::load("/nonexistent/", &model);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.path(), "/nonexistent/wsj.wp39.poslexR");
}

}  // namespace
}  // namespace kvt
