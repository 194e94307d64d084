#include "common/lookup_table.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// Looks word up in a dictionary indexed as kvtidx would index it.
std::optional<std::string> find(const std::string& dictionary, const std::string& word) {
  LookupTable lookup(dictionary, build_index(dictionary));
  auto found = lookup.find(word);
  return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::string dictionary_with(const std::string& a_section, const std::string& b_section = "") {
  std::string raw = "A=\r\n" + a_section + "B=\r\n" + b_section;
  for (char c = 'C'; c <= 'Z'; ++c) raw += std::string(1, c) + "=\r\n";
  return raw;
}

TEST(LookupTableTest, FirstEntryOfTheSectionWins) {
  std::string dic = dictionary_with("apple:one\r\napple:two\r\nand:x:y\r\nan:\r\n");
  EXPECT_EQ(find(dic, "apple"), "one");
  EXPECT_EQ(find(dic, "APPLE"), "one");  // a word is compared in lower case
  EXPECT_EQ(find(dic, "and"), "xy");     // later colons are dropped
  EXPECT_EQ(find(dic, "an"), "");        // an empty Japanese part is found
  EXPECT_EQ(find(dic, "ant"), std::nullopt);
}

TEST(LookupTableTest, EntriesThatNeverMatch) {
  std::string dic =
      dictionary_with("Apple:x\r\napt :x\r\n#rm:x\r\nba:wrong section\r\n", "az:late\r\n");
  EXPECT_EQ(find(dic, "apple"), std::nullopt);  // upper case in the English part
  EXPECT_EQ(find(dic, "apt"), std::nullopt);    // blank before the colon
  EXPECT_EQ(find(dic, "arm"), std::nullopt);    // retired
  EXPECT_EQ(find(dic, "ba"), std::nullopt);     // filed under another letter
  EXPECT_EQ(find(dic, "az"), std::nullopt);     // behind the section's end
}

TEST(LookupTableTest, LineWithoutColonLeavesNothingBehind) {
  std::string dic = dictionary_with("ab\r\ncd:x\r\n");
  EXPECT_EQ(find(dic, "abcd"), std::nullopt);
  EXPECT_EQ(find(dic, "cd"), std::nullopt);  // filed under a, looked up under c
}

TEST(LookupTableTest, ScanRangeFollowsTheIndex) {
  // The line that ends at or behind the next slot is still compared.
  std::string dic = "A=\r\nab:1\r\nac:2\r\nB=\r\n";
  LetterIndex index = build_index(dic);
  index[1] = 12;  // inside "ac:2"
  LookupTable lookup(dic, index);
  EXPECT_EQ(lookup.find("ac"), "2");
  // Z's section ends at slot 26; a last line without a line end is compared.
  EXPECT_EQ(find(dictionary_with("") + "zoo:last", "zoo"), "last");
  // A slot beyond the dictionary's end finds nothing; so does a start behind a Ctrl-Z.
  index[0] = 1000;
  EXPECT_EQ(LookupTable(dic, index).find("ab"), std::nullopt);
  std::string cut =
      "A=\r\n\x1a"
      "ab:1\r\nB=\r\n";
  EXPECT_EQ(find(cut, "ab"), std::nullopt);
}

TEST(LookupTableTest, TheTailAnswersWhatTheSectionLacks) {
  // The viewer changed "apple" (retiring the old line) and registered "bee"
  // and "cat" behind the indexed end; "ant" is in its section and the tail.
  const std::string indexed = dictionary_with("#pple:old\r\nant:section\r\n");
  const LetterIndex index = build_index(indexed);
  const std::string dic = indexed + "apple:new\r\nant:tail\r\nbee:1\r\nbee:2\r\n#at:x\r\nCat:y\r\n";
  LookupTable lookup(dic, index);
  EXPECT_EQ(lookup.find("apple"), "new");
  EXPECT_EQ(lookup.find("ant"), "section");
  EXPECT_EQ(lookup.find("Bee"), "1");
  EXPECT_EQ(lookup.find("cat"), std::nullopt);
  // The tail starts at slot 26 exactly, inside a line too; a Ctrl-Z ends it.
  LetterIndex inside = index;
  inside[kLetters] = indexed.size() + 1;  // "pple:new"
  EXPECT_EQ(LookupTable(dic, inside).find("pple"), "new");
  EXPECT_EQ(LookupTable(indexed + "\x1a"
                                 "bee:1\r\n",
                       index)
                .find("bee"),
            std::nullopt);
}

std::string numbered(char prefix, int i) {
  return std::string(1, prefix).append(std::to_string(i));
}

TEST(LookupTableTest, ManyEntries) {
  std::string section;
  for (int i = 0; i < 5000; ++i) section += numbered('a', i) + ":" + numbered('v', i) + "\r\n";
  std::string dic = dictionary_with(section);
  LookupTable lookup(dic, build_index(dic));
  for (int i = 0; i < 5000; i += 37) EXPECT_EQ(lookup.find(numbered('a', i)), numbered('v', i));
  EXPECT_EQ(lookup.find("a5000"), std::nullopt);
}

}  // namespace
}  // namespace kvt
