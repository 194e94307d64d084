#include "exporter/known_words_file.h"

#include <gtest/gtest.h>

#include "common/testing.h"

namespace kvt {
namespace {

TEST(KnownWordsFileTest, ReadsOneWordALine) {
  const struct {
    std::string contents;
    std::unordered_set<std::string> words;
  } cases[] = {
      {"hello\nworld\n", {"hello", "world"}},
      {"# marked in kvtview\r\nHello\r\n\r\n  quokka \t\r\nlast", {"hello", "quokka", "last"}},
      {"  # an indented comment\n#hello\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_bytes(dir.file("KVT.KNW"), c.contents);
    std::unordered_set<std::string> words = {"stale"};
    ASSERT_TRUE(read_known_words(dir.file("KVT.KNW"), &words).ok()) << c.contents;
    EXPECT_EQ(words, c.words) << c.contents;
  }
}

TEST(KnownWordsFileTest, AMissingFileHoldsNoWordsAndAFolderIsRefused) {
  ScratchDir dir;
  std::unordered_set<std::string> words = {"stale"};
  EXPECT_TRUE(read_known_words(dir.file("KVT.KNW"), &words).ok());
  EXPECT_TRUE(words.empty());
  const Status s = read_known_words(dir.path(), &words);
  EXPECT_EQ(s.message(), "cannot open " + dir.path() + ": it is a folder");
}

}  // namespace
}  // namespace kvt
