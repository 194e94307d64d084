#include "tagger/compiled_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/testing.h"
#include "tagger/pos_tagger.h"

namespace kvt {
namespace {

// A model folder of two tags, nn and punc.
void write_model(const ScratchDir& dir, const std::string& lexicon) {
  write_bytes(dir.file(std::string(kPoslexLexicon)), lexicon);
  std::string trigrams = "NgramBin_2 3\nnn punc \nnn punc \n";
  for (double c : {3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 3.0}) {
    uint64_t bits;
    std::memcpy(&bits, &c, 8);
    bits = __builtin_bswap64(bits);
    trigrams.append(reinterpret_cast<const char*>(&bits), 8);
  }
  write_bytes(dir.file(std::string(kPoslexTrigrams)), trigrams);
}

const std::string kLexicon = "MNCL\n(\"dog\" ((nn -1.5) ) () )\n(\".\" ((punc -0.5) ) () )\n";

// A model folder of kLexicon, compiled into KVT.POS beside it.
class CompiledModel : public testing::Test {
 protected:
  void SetUp() override {
    write_model(dir, kLexicon);
    ASSERT_TRUE(compile_model(folder, compiled).ok());
  }
  ScratchDir dir;
  const std::string folder = dir.file("");
  const std::string compiled = dir.file("KVT.POS");
};

TEST_F(CompiledModel, ReadsAsTheFilesItWasCompiledFrom) {
  PosModel model;
  bool used = false;
  ASSERT_TRUE(load_model(folder, compiled, &model, &used).ok());
  EXPECT_TRUE(used);
  ASSERT_EQ(model.emissions("dog").size(), 1u);
  EXPECT_FLOAT_EQ(model.emissions("dog")[0].log_p, -1.5f);
  EXPECT_TRUE(model.emissions("cat").empty());
  EXPECT_NEAR(model.transition(PennTag::kNN, PennTag::kNN, PennTag::kNN), std::log(0.75), 1e-6);
}

TEST_F(CompiledModel, IsIgnoredWhenItsSourceChangedOrItIsDamaged) {
  const std::string good = read_bytes(compiled);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 3)},
      {"longer", good + "x"},
      {"another version", std::string(good).replace(7, 1, "\x02")},
  };
  for (const auto& c : cases) {
    write_bytes(compiled, c.bytes);
    PosModel model;
    bool used = true;
    ASSERT_TRUE(load_model(folder, compiled, &model, &used).ok()) << c.name;
    EXPECT_FALSE(used) << c.name;
    EXPECT_EQ(model.emissions("dog").size(), 1u) << c.name;  // read from the files
  }
  write_bytes(compiled, good);
  write_model(dir, kLexicon + "(\"cat\" ((nn -2.5) ) () )\n");
  PosModel model;
  bool used = true;
  ASSERT_TRUE(load_model(folder, compiled, &model, &used).ok());
  EXPECT_FALSE(used);
  EXPECT_EQ(model.emissions("cat").size(), 1u);
}

TEST_F(CompiledModel, EveryLookUpStaysInsideADamagedFile) {
  const std::string good = read_bytes(compiled);
  // Behind the trigrams lie the lexicon's parts: each of their bytes in turn
  // set to 0xFF, which the sizes of the parts do not notice.
  const size_t lexicon_at = good.size() - 200;
  for (size_t at = lexicon_at; at < good.size(); ++at) {
    std::string damaged = good;
    damaged[at] = '\xff';
    write_bytes(compiled, damaged);
    PosModel model;
    ASSERT_TRUE(load_model(folder, compiled, &model).ok());
    // A damaged value may read as anything; it is read from inside the file.
    size_t tags_read = 0;
    for (const char* word : {"dog", "cat", ".", ""}) tags_read += model.emissions(word).size();
    EXPECT_LE(tags_read, 64u);
    const std::string_view sentence[] = {"Dog", "dog", "cat", "."};
    std::vector<PennTag> tags;
    PosTagger(model).tag(sentence, &tags);
    EXPECT_EQ(tags.size(), 4u);
  }
}

TEST(CompiledModelFiles, WithoutTheModelFilesNothingIsCompiled) {
  ScratchDir dir;
  const Status s = compile_model(dir.file(""), dir.file("KVT.POS"));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.path(), dir.file(std::string(kPoslexLexicon)));
}

}  // namespace
}  // namespace kvt
