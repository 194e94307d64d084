// The tagger against text tagged by hand (tests/tagger/): tune.tsv is the
// half the tagger's rules were adjusted on, heldout.tsv the half never
// looked at while doing so. Only word tokens are scored.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tagger/pos_tagger.h"

namespace kvt {
namespace {

struct Sample {
  std::vector<std::string> tokens;
  std::vector<std::string> tags;  // Penn tags as written by hand
};

Sample read_sample(const std::string& name) {
  Sample s;
  std::ifstream in(std::string(KVT_TAGGER_SAMPLES) + name);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    s.tokens.push_back(line.substr(0, tab));
    s.tags.push_back(line.substr(tab + 1));
  }
  return s;
}

// Whether the tagger's tag is the hand's, in the model's folded tag set.
bool agrees(PennTag got, const std::string& hand, const std::string& word) {
  std::string folded;
  for (char c : hand) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (folded == "prp$") folded = "prp";
  if (folded == "in" && (word == "of" || word == "Of")) folded = "of";
  return penn_name(got) == folded;
}

// The share of word tokens whose tag agrees, sentence by sentence; show
// prints those that disagree (for the tuning half only).
double accuracy(const PosModel& model, const Sample& s, bool show) {
  PosTagger tagger(model);
  size_t words = 0, right = 0;
  std::vector<std::string_view> sentence;
  size_t first = 0;
  auto flush = [&](size_t end) {
    std::vector<PennTag> tags;
    tagger.tag(sentence, &tags);
    for (size_t i = first; i < end; ++i) {
      if (!std::isalpha(static_cast<unsigned char>(s.tokens[i][0]))) continue;
      ++words;
      const bool ok = agrees(tags[i - first], s.tags[i], s.tokens[i]);
      right += ok;
      if (!ok && show) {
        std::cout << "  " << s.tokens[i] << ": hand " << s.tags[i] << ", tagger "
                  << penn_name(tags[i - first]) << "\n";
      }
    }
    sentence.clear();
    first = end;
  };
  for (size_t i = 0; i < s.tokens.size(); ++i) {
    sentence.push_back(s.tokens[i]);
    const std::string& t = s.tokens[i];
    if (t == "." || t == "?" || t == "!") flush(i + 1);
  }
  flush(s.tokens.size());
  return words == 0 ? 0.0 : static_cast<double>(right) / static_cast<double>(words);
}

// Each half by itself, so that the tuning half can be run alone while the
// rules are adjusted and the held-out half only to measure them.
class TaggerAccuracy : public testing::TestWithParam<const char*> {};

TEST_P(TaggerAccuracy, AtLeast94PercentOfHandTaggedWords) {
  PosModel model;
  const Status load = PosModel::load(std::string(kPoslexFolder), &model);
  ASSERT_TRUE(load.ok()) << load.message();
  const std::string half = GetParam();
  const Sample sample = read_sample(half + ".tsv");
  ASSERT_GT(sample.tokens.size(), 400u) << half;
  const double share = accuracy(model, sample, half == "tune");
  std::cout << half << ": " << 100.0 * share << " % of the words tagged as by hand\n";
  EXPECT_GE(share, 0.94) << half;
}

INSTANTIATE_TEST_SUITE_P(Halves, TaggerAccuracy, testing::Values("tune", "heldout"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
}  // namespace kvt
