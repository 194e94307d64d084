#include "converter/reading/sense_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/letter_index.h"

namespace kvt {
namespace {

// Writes what it is handed as text: a word as word[rendering], or word[-]
// without one, a line end as "\n".
class SenseRecorder : public GlossWriter {
 public:
  void other(std::string_view bytes) override { out += bytes; }
  void word(std::string_view word, const std::string_view* rendering) override {
    out += std::string(word) + "[" + (rendering ? std::string(*rendering) : "-") + "]";
  }
  void line_end() override { out += "\n"; }
  void finish() override { out += "$"; }
  std::string out;
};

// A dictionary of lines, each in its letter's section.
std::string dictionary_of(std::vector<std::string> lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
  std::string raw;
  size_t next = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    raw += std::string(1, static_cast<char>(letter - 'a' + 'A')) + "=\r\n";
    for (; next < lines.size() && lines[next][0] == letter; ++next) raw += lines[next] + "\r\n";
  }
  return raw;
}

// The imported dictionary of the tests: entries, their senses and the main
// renderings these were made beside.
const std::vector<std::string> kImported = {
    "he:kare",
    "left:hidari",
    "left/*:hidari",
    "left/a:hidarino",
    "left/d:saru",
    "found:kiso",
    "found/*:kiso",
    "found/d:mitsuketa",
    "book:hon",
    "book/*:hon",
    "book/v:yoyaku",
    "run:hashiru",
    "run/*:hashiru",
    "run/n:kukan",
    "lay:umu",
    "lay/*:umu",
    "lay/d:yokotawaru",
    "shepherd:hitsujikai",
    "shepherd/*:hitsujikai",
    "shepherd/p:",
    "general:ippan",
    "general/*:ippan",
    "the:",
    "house:ie",
    "job:shigoto",
    "bug:mushi",
    "bug/*:mushi",
    "bug/c:bagu",
};

class SenseChooserTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new PosModel();
    load_ = PosModel::load(std::string(kPoslexFolder), model_);
  }
  static void TearDownTestSuite() { delete model_; }

  // The text through the chooser, its words looked up in dictionary as
  // the conversion pass looks them up.
  static std::string through(const std::string& text, const std::vector<std::string>& lines) {
    const std::string raw = dictionary_of(lines);
    const LookupTable table(raw, build_index(raw));
    SenseRecorder out;
    SenseChooser chooser(&out, table, *model_);
    for (size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (c == '\n') {
        chooser.line_end();
        ++i;
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        size_t j = i;
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
        const std::string word = text.substr(i, j - i);
        const std::optional<std::string_view> found = table.find(word);
        chooser.word(word, found ? &*found : nullptr);
        i = j;
      } else {
        chooser.other(text.substr(i, 1));
        ++i;
      }
    }
    chooser.finish();
    return out.out;
  }
  static PosModel* model_;
  static Status load_;
};
PosModel* SenseChooserTest::model_ = nullptr;
Status SenseChooserTest::load_;

// The rendering that word got in the recorded output: "saru", "-", or
// "?" when word is not in it.
std::string rendering_of(const std::string& out, const std::string& word) {
  const size_t at = out.find(word + "[");
  if (at == std::string::npos) return "?";
  const size_t from = at + word.size() + 1;
  return out.substr(from, out.find(']', from) - from);
}

TEST_F(SenseChooserTest, TheSenseFollowsTheTagOfTheWord) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  const struct {
    const char* text;
    const char* word;
    const char* rendering;
  } cases[] = {
      {"He left the house early.", "left", "saru"},
      {"She raised her left hand.", "left", "hidarino"},
      {"He found a job in the city.", "found", "mitsuketa"},
      {"I read a good book yesterday.", "book", "hon"},
      {"You should book a room now.", "book", "yoyaku"},
      {"We run the tests every night.", "run", "hashiru"},
      {"The run took an hour.", "run", "kukan"},
      {"She lay on the bed all day.", "lay", "yokotawaru"},
      {"Please lay the book on the table.", "lay", "umu"},
      {"We met Mr Shepherd in the garden.", "Shepherd", "-"},
      {"We met Mr. Shepherd in the garden.", "Shepherd", "-"},
      {"The shepherd kept his sheep.", "shepherd", "hitsujikai"},
      {"Shepherd is a name.", "Shepherd", "hitsujikai"},       // a capital that opens a sentence
      {"We met General Shepherd there.", "General", "ippan"},  // a name's word, but no name
      {"We met General Shepherd there.", "Shepherd", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendering_of(through(c.text, kImported), c.word), c.rendering) << c.text;
  }
}

TEST_F(SenseChooserTest, TheUsersOwnEntryIsUsedInEveryContext) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  std::vector<std::string> changed = kImported;
  // The user changed the entries of left and shepherd; clay is the user's own.
  std::replace(changed.begin(), changed.end(), std::string("left:hidari"),
               std::string("left:mine"));
  std::replace(changed.begin(), changed.end(), std::string("shepherd:hitsujikai"),
               std::string("shepherd:kai"));
  changed.push_back("clay:nendo");
  const struct {
    const char* text;
    const char* word;
    const char* rendering;
  } cases[] = {
      {"He left the house early.", "left", "mine"},
      {"She raised her left hand.", "left", "mine"},
      {"We met Mr Shepherd in the garden.", "Shepherd", "kai"},
      {"Then Mrs Clay came in.", "Clay", "nendo"},
      {"He found a job in the city.", "found", "mitsuketa"},  // unchanged: still in context
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendering_of(through(c.text, changed), c.word), c.rendering) << c.text;
  }
}

TEST_F(SenseChooserTest, EveryByteAndLineEndGoesOnInItsOrder) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  EXPECT_EQ(through("He left.  The house\n\nhe, x-ray!\nbook", kImported),
            "He[kare] left[saru].  The[] house[ie]\n\nhe[kare], x[-]-ray[-]!\nbook[hon]$");
}

TEST_F(SenseChooserTest, AWordWithoutSensesKeepsItsEntry) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  EXPECT_EQ(rendering_of(through("The house left.", kImported), "house"), "ie");
  EXPECT_EQ(rendering_of(through("The house left.", kImported), "The"), "");
}

TEST_F(SenseChooserTest, ATextAboutComputingTakesTheComputingNoun) {
  ASSERT_TRUE(load_.ok()) << load_.message();
  EXPECT_EQ(rendering_of(through("The bug sat on a leaf in the garden.", kImported), "bug"),
            "mushi");
  EXPECT_EQ(
      rendering_of(through("Run make --check: the bug in /usr/lib/foo_bar is gone.", kImported),
                   "bug"),
      "bagu");
}

TEST(TechnicalSigns, ASignForEveryFortyWordsOrATermForEveryTwentyFiveMakesATextTechnical) {
  const struct {
    const char* between;  // the bytes between each two words
    size_t words;
    size_t term_every;  // every so many words one of computing's; 0: none
    bool technical;
  } cases[] = {
      {" ", 100, 0, false},  {" -- ", 40, 0, true},  // an option's dashes
      {" - ", 40, 0, false},                         // a dash alone is prose
      {" /", 40, 0, true},                           // paths
      {" ", 0, 0, false},    {" ", 100, 25, true},   // "package", "bug" in prose about them
      {" ", 100, 34, false}, {" ", 1000, 100, false},
      {" ", 50, 25, false},  // two are not yet enough
      {" ", 51, 25, true},
  };
  for (const auto& c : cases) {
    TechnicalSigns signs;
    for (size_t i = 0; i < c.words; ++i) {
      signs.word(c.term_every != 0 && i % c.term_every == 0);
      if (i % TechnicalSigns::kWordsPerSign == 0) signs.other(c.between);
      signs.other(" ");
    }
    EXPECT_EQ(signs.technical(), c.technical) << c.between << " " << c.words << " " << c.term_every;
  }
}

TEST(CommonWords, TheCommonestWordsAndTheirFormsAreNoTermsOfComputing) {
  const CommonWords common;
  for (const char* word : {"time", "Name", "names", "set"})
    EXPECT_TRUE(common.common(word)) << word;
  for (const char* word : {"package", "bugs", "compiler"})
    EXPECT_FALSE(common.common(word)) << word;
}

TEST(SenseLetterOf, EachTagReadsInItsSense) {
  const struct {
    PennTag tag;
    char letter;
  } cases[] = {
      {PennTag::kNNS, 'n'}, {PennTag::kVBZ, 'v'}, {PennTag::kVBG, 'g'}, {PennTag::kVBN, 'd'},
      {PennTag::kJJR, 'a'}, {PennTag::kRB, 'r'},  {PennTag::kNNP, 0},   {PennTag::kDT, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sense_letter_of(c.tag), c.letter) << penn_name(c.tag);
}

}  // namespace
}  // namespace kvt
