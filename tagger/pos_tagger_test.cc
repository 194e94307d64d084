#include "tagger/pos_tagger.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace kvt {
namespace {

// The tokens of a sentence: words, numbers and punctuation marks.
std::vector<std::string> tokens_of(const std::string& sentence) {
  std::vector<std::string> out;
  for (size_t i = 0; i < sentence.size();) {
    const unsigned char c = static_cast<unsigned char>(sentence[i]);
    if (c == ' ') {
      ++i;
    } else if (std::isalnum(c)) {
      size_t j = i;
      while (j < sentence.size() && std::isalnum(static_cast<unsigned char>(sentence[j]))) ++j;
      out.push_back(sentence.substr(i, j - i));
      i = j;
    } else {
      out.push_back(sentence.substr(i, 1));
      ++i;
    }
  }
  return out;
}

// A sentence, a word of it and the tag it should get there.
struct TagCase {
  const char* sentence;
  const char* word;
  PennTag tag;
};

class PosTaggerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new PosModel();
    load_ = PosModel::load(std::string(kPoslexFolder), model_);
  }
  static void TearDownTestSuite() { delete model_; }
  // The tag of word in sentence (its first occurrence).
  static PennTag tag_of(const std::string& sentence, const std::string& word) {
    const std::vector<std::string> tokens = tokens_of(sentence);
    const std::vector<std::string_view> views(tokens.begin(), tokens.end());
    std::vector<PennTag> tags;
    PosTagger(*model_).tag(views, &tags);
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i] == word) return tags[i];
    }
    ADD_FAILURE() << word << " is not in " << sentence;
    return PennTag::kPunc;
  }
  static void expect_tags(std::span<const TagCase> cases) {
    for (const TagCase& c : cases) {
      EXPECT_EQ(penn_name(tag_of(c.sentence, c.word)), penn_name(c.tag)) << c.sentence;
    }
  }
  static PosModel* model_;
  static Status load_;
};
PosModel* PosTaggerTest::model_ = nullptr;
Status PosTaggerTest::load_;

TEST_F(PosTaggerTest, TheTagOfAnAmbiguousWordFollowsItsSentence) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  const TagCase cases[] = {
      {"He left the house early .", "left", PennTag::kVBD},
      {"She raised her left hand .", "left", PennTag::kJJ},
      {"He found a job in the city .", "found", PennTag::kVBD},
      {"The keys were found under the bed .", "found", PennTag::kVBN},
      {"Please lay the book on the table .", "lay", PennTag::kVB},
      {"She lay on the bed all day .", "lay", PennTag::kVBD},
      {"I read a good book yesterday .", "book", PennTag::kNN},
      {"You should book a room now .", "book", PennTag::kVB},
      {"We run the tests every night .", "run", PennTag::kVBP},
      {"The run took an hour .", "run", PennTag::kNN},
      {"He felt tired after the trip .", "felt", PennTag::kVBD},
      {"The old man spoke slowly .", "spoke", PennTag::kVBD},
  };
  expect_tags(cases);
}

TEST_F(PosTaggerTest, ACapitalisedWordInsideASentenceIsAName) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  EXPECT_EQ(tag_of("We met Mr Shepherd in the garden .", "Shepherd"), PennTag::kNNP);
  EXPECT_EQ(tag_of("Then Mrs Clay came in .", "Clay"), PennTag::kNNP);
  EXPECT_EQ(tag_of("The shepherd kept his sheep .", "shepherd"), PennTag::kNN);
  // Capitalised words side by side make a name together.
  EXPECT_EQ(tag_of("It was written by the Free Software Foundation .", "Free"), PennTag::kNNP);
  // A known word of a heading in capitals is no name; an unknown one is.
  EXPECT_EQ(tag_of("THE PROGRAM IS PROVIDED WITHOUT WARRANTY .", "PROGRAM"), PennTag::kNN);
  EXPECT_EQ(tag_of("It says : READ THE NOTICE FILE FIRST .", "NOTICE"), PennTag::kNN);
  EXPECT_EQ(tag_of("It runs on the GNU system .", "GNU"), PennTag::kNNP);
}

TEST_F(PosTaggerTest, ACapitalisedKnownWordIsANameOfItsNumberUnlessAFunctionWord) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  const TagCase cases[] = {
      // A term of a text that capitalises it inside its sentences.
      {"It is offered under the terms of this License .", "License", PennTag::kNNP},
      {"Each author may prepare Derivative Works of it .", "Works", PennTag::kNNPS},
      // A pronoun, a determiner, a modal: capitalised, still what they are.
      {"Each author grants to You a license .", "You", PennTag::kPRP},
      // A known word in capitals amid words in lower case: a file's name.
      {"The lines of the NOTICE file are short .", "NOTICE", PennTag::kNNP},
      {"He said that This is the one .", "This", PennTag::kDT},
      {"It says that You Must read it .", "Must", PennTag::kMD},
  };
  expect_tags(cases);
}

TEST_F(PosTaggerTest, AWordInLowerCaseIsNoNameThoughTheLexiconKnowsOne) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  // The lexicon knows these best as names.
  const TagCase cases[] = {
      {"They will institute new rules .", "institute", PennTag::kVB},
      {"We cross the river at dawn .", "cross", PennTag::kVBP},
      {"A cross claim was filed .", "cross", PennTag::kJJ},
      {"The next step is a cross check .", "cross", PennTag::kJJ},
  };
  expect_tags(cases);
}

TEST_F(PosTaggerTest, WordsJoinedByAHyphenModifyANounAsAnAdjective) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  const TagCase cases[] = {
      {"We ship third - party code .", "party", PennTag::kJJ},
      {"They sell a no - charge service .", "no", PennTag::kJJ},
      // A noun of its own still, away from hyphens, and a punctuation mark
      // beside a hyphen stays one.
      {"The party ended late .", "party", PennTag::kNN},
      {"It ran ( - free ) .", "(", PennTag::kPunc},
  };
  expect_tags(cases);
}

TEST(UnknownWordTags, TheFormOfAWordGivesItsLikeliestTag) {
  struct Case {
    const char* word;
    bool sentence_start;
    PennTag first;
  };
  const Case cases[] = {
      {"frobnicating", false, PennTag::kVBG}, {"frobnicated", false, PennTag::kVBN},
      {"frobnicately", false, PennTag::kRB},  {"frobnication", false, PennTag::kNN},
      {"frobnicous", false, PennTag::kJJ},    {"frobs", false, PennTag::kNNS},
      {"Frobozz", false, PennTag::kNNP},      {"Frobozzes", false, PennTag::kNNPS},
      {"Frobozz", true, PennTag::kNN},        {"x86", false, PennTag::kNN},
      {"frob", false, PennTag::kNN},          {"hereunder", false, PennTag::kRB},
      {"Thereupon", true, PennTag::kRB},      {"wherefrom", false, PennTag::kWRB},
      {"heretics", false, PennTag::kNNS},
  };
  for (const Case& c : cases) {
    const TagChoices tags = unknown_word_tags(c.word, c.sentence_start);
    ASSERT_GT(tags.size, 0u);
    EXPECT_EQ(penn_name(tags.tags[0].tag), penn_name(c.first)) << c.word;
  }
}

TEST(PosTagger, AnEmptySentenceHasNoTags) {
  PosModel model;
  std::vector<PennTag> tags = {PennTag::kNN};
  PosTagger(model).tag({}, &tags);
  EXPECT_TRUE(tags.empty());
}

}  // namespace
}  // namespace kvt
