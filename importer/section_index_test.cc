#include "importer/section_index.h"

#include <gtest/gtest.h>

#include <string>

#include "common/dictionary.h"

namespace kvt {
namespace {

TEST(SectionIndex, IsTheIndexOfTheDictionaryInChunksOfAnyLength) {
  const struct {
    std::string name;
    std::string raw;
  } cases[] = {
      {"every header",
       [] {
         std::string raw;
         for (char c = 'A'; c <= 'Z'; ++c) raw += std::string(1, c) + "=\r\nword:x\r\n";
         return raw;
       }()},
      {"headers missing, the last of a repeated one counts",
       "before:x\r\nA=\r\napple:x\r\nC=\r\ncat:x\r\nA=\r\nC=\r\nzoo:x\r\n"},
      {"a line that ends in a header's letters opens its section", "A=\r\nsome text B=\r\nb:x\r\n"},
      {"a CR before the header's letters, LFs alone", "A\r=\nB=\nb:x\n\nC=\n"},
      {"a last header without a line end opens nothing", "A=\r\na:x\r\nB="},
      {"nothing behind the Ctrl-Z is read",
       "A=\r\na:x\r\n\x1a"
       "B=\r\nb:x\r\n"},
      {"a Ctrl-Z inside a header's line", "A=\r\nB\x1a=\r\n"},
      {"no header at all", "apple:x\r\nbook:y\r\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const LetterIndex expected = build_index(c.raw);
    EXPECT_EQ(index_side_by_side(c.raw), expected) << c.name;
    for (size_t chunk = 1; chunk <= c.raw.size(); ++chunk) {
      EXPECT_EQ(index_side_by_side(c.raw, chunk), expected) << c.name << ", chunks of " << chunk;
    }
  }
}

TEST(SectionIndex, IsTheIndexOfALargeDictionary) {
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += std::string(1, c) + "=\r\n";
    for (int i = 0; i < 20000; ++i)
      raw += std::string(1, c - 'A' + 'a') + std::to_string(i) + ":x\r\n";
    if (c == 'M') raw += "C=\r\n";
  }
  ASSERT_GT(raw.size(), 2 * kIndexChunkBytes);
  EXPECT_EQ(index_side_by_side(raw), build_index(raw));
}

}  // namespace
}  // namespace kvt
