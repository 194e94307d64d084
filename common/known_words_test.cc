#include "common/known_words.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/testing.h"

namespace kvt {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void spill(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KnownWordList, CoversInflectedFormsAndIgnoresComments) {
  KnownWordList known;
  known.add_lines("# my words\r\n  City \r\nrun\n\nhappy\ngive up\n#cat\n");
  const struct {
    const char* token;
    bool known;
  } cases[] = {
      {"city", true}, {"Cities", true},   {"CITY", true},    {"running", true},
      {"runs", true}, {"happiest", true}, {"give up", true}, {"gives up", false},
      {"cat", false}, {"my", false},      {"ran", false},    {"cit", false},
  };
  for (const auto& c : cases) EXPECT_EQ(known.knows(c.token), c.known) << c.token;
  EXPECT_EQ(known.size(), 4u);
}

TEST(KnownWordList, TakesOnlyTheFirstWordsOfARankFile) {
  KnownWordList known;
  EXPECT_EQ(known.add_lines("# commonest first\nthe\nof\nand\nto\n", 2), 2u);
  EXPECT_TRUE(known.knows("of"));
  EXPECT_FALSE(known.knows("and"));
}

TEST(KnownWordList, ToggledListKeepsEveryOtherLine) {
  const struct {
    const char* text;
    const char* word;
    bool add;
    const char* result;
  } cases[] = {
      {"# mine\ncat\n", "Dog", true, "# mine\ncat\ndog\n"},
      {"cat", "dog", true, "cat\ndog\n"},
      {"", "dog", true, "dog\n"},
      {"# dog\ncat\r\ndog\r\nbird\n", "dog", false, "# dog\ncat\r\nbird\n"},
      {"city\ncities\ncat\n", "cities", false, "cat\n"},
      {"cat\ndog", "dog", false, "cat\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toggled_list(c.text, c.word, c.add), c.result) << c.text << " " << c.word;
  }
}

TEST(KnownWordList, ToggleRereadsTheListAndWritesItWhole) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC");
  const std::string list = dir.file("KVT.KNW");
  spill(dic, "A=\n");
  bool known = false;
  ASSERT_TRUE(toggle_known(dic, list, "Cats", &known).ok());
  EXPECT_TRUE(known);
  // Another viewer's line, written since: kept by the next change.
  spill(list, slurp(list) + "dog\n");
  ASSERT_TRUE(toggle_known(dic, list, "bird", &known).ok());
  EXPECT_EQ(slurp(list), "cats\ndog\nbird\n");
  ASSERT_TRUE(toggle_known(dic, list, "dog", &known).ok());
  EXPECT_FALSE(known);
  EXPECT_EQ(slurp(list), "cats\nbird\n");
}

TEST(KnownWordList, RefusesAListThatIsNoRegularFile) {
  ScratchDir dir;
  const std::string list = dir.file("KVT.KNW");
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  KnownWordList known;
  const Status s = known.add_file(list);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("FIFO"), std::string::npos) << s.message();
  bool is_known = false;
  EXPECT_FALSE(toggle_known(dir.file("missing.dic"), dir.file("x"), "cat", &is_known).ok());
}

TEST(KnownWordList, AMissingListIsEmpty) {
  ScratchDir dir;
  KnownWordList known;
  bool exists = true;
  EXPECT_TRUE(known.add_file(dir.file("KVT.KNW"), SIZE_MAX, &exists).ok());
  EXPECT_FALSE(exists);
  EXPECT_TRUE(known.empty());
}

}  // namespace
}  // namespace kvt
