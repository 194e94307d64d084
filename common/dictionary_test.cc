#include "common/dictionary.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

struct Seen {
  size_t start, end;
  bool is_entry;
  std::string english, japanese;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> scan(std::string_view raw, size_t from = 0) {
  DictScanner scanner(raw, from);
  std::vector<Seen> seen;
  DictLine line;
  while (scanner.next(&line)) {
    seen.push_back({line.start, line.end, line.is_entry, std::string(line.english),
                    std::string(line.japanese)});
  }
  return seen;
}

TEST(DictionaryTest, ScannerSplitsLinesWithPhysicalOffsets) {
  std::string raw = "A=\r\napple:\x82\xe8\x82\xf1\x82\xb2\r\nB=\r\n";
  std::vector<Seen> expected = {
      {0, 4, false, "A=", ""},
      {4, 18, true, "apple", "\x82\xe8\x82\xf1\x82\xb2"},
      {18, 22, false, "B=", ""},
  };
  EXPECT_EQ(scan(raw), expected);
}

TEST(DictionaryTest, ScannerDropsCrAndLaterColons) {
  std::string raw = "a\rb:x:y\r\r:z\nlast:w";
  std::vector<Seen> expected = {
      {0, 12, true, "ab", "xyz"},
      {12, 18, true, "last", "w"},  // a last line without a line end still counts
  };
  EXPECT_EQ(scan(raw), expected);
}

TEST(DictionaryTest, ScannerStopsAtCtrlZAndAtStartsBehindIt) {
  std::string raw =
      "a:1\r\n\x1a"
      "b:2\r\n";
  ASSERT_EQ(scan(raw).size(), 1u);
  EXPECT_TRUE(scan(raw, 6).empty());
  EXPECT_TRUE(scan(raw, 1000).empty());
  // A start inside a line takes the rest of that line as a line.
  EXPECT_EQ(scan(raw, 2), (std::vector<Seen>{{2, 5, false, "1", ""}}));
}

TEST(DictionaryTest, PathsJoinKvtWithoutSeparator) {
  ::unsetenv("KVT");
  EXPECT_EQ(dictionary_path(), "KVT.DIC");
  EXPECT_EQ(index_path(), "KVT.IDX");
  ::setenv("KVT", "/dic", 1);
  EXPECT_EQ(dictionary_path(), "/dicKVT.DIC");
  ::setenv("KVT", "/dic/", 1);
  EXPECT_EQ(index_path(), "/dic/KVT.IDX");
  ::unsetenv("KVT");
}

TEST(DictionaryTest, HintOnlyForAPrefixWithoutItsSlash) {
  ::unsetenv("KVT");
  EXPECT_EQ(prefix_hint(), "");
  ::setenv("KVT", "/dic/", 1);
  EXPECT_EQ(prefix_hint(), "");
  ::setenv("KVT", "/dic", 1);
  EXPECT_NE(prefix_hint().find("trailing /"), std::string::npos);
  ::unsetenv("KVT");
}

TEST(DictionaryTest, LineKinds) {
  const struct {
    std::string raw;
    int header;
    bool retired, live;
  } cases[] = {
      {"B=\r\n", 1, false, false},
      {"xB=\r\n", 1, false, false},  // a header wherever the capital and '=' stand
      {"B=", -1, false, false},      // without its line end no header
      {"apple:x\r\n", -1, false, true},
      {"#pple:x\r\n", -1, true, false},
      {"Apple:x\r\n", -1, false, false},  // never looked up
      {"ap ple:x\r\n", -1, false, false},
      {"1st:x\r\n", -1, false, false},
      {"a2:x\r\n", -1, false, true},
      {"apple\r\n", -1, false, false},
  };
  for (const auto& c : cases) {
    DictScanner scanner(c.raw);
    DictLine line;
    ASSERT_TRUE(scanner.next(&line)) << c.raw;
    EXPECT_FALSE(line.is_sense_line()) << c.raw;
    EXPECT_EQ(line.header, c.header) << c.raw;
    EXPECT_EQ(line.is_retired(), c.retired) << c.raw;
    EXPECT_EQ(line.is_live_entry(), c.live) << c.raw;
  }
}

TEST(DictionaryTest, SenseKeys) {
  const struct {
    const char* english;
    bool sense;
  } cases[] = {
      {"left/v", true},  {"left/n", true},   {"left/*", true},   {"a2/d", true},
      {"clay/p", true},  {"left/x", false},  {"left/", false},   {"/v", false},
      {"Left/v", false}, {"left/vv", false}, {"le ft/v", false}, {"left/v/a", false},
      {"#eft/v", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_sense_key(c.english), c.sense) << c.english;
    EXPECT_FALSE(can_be_looked_up(c.english)) << c.english;
    const std::string raw = std::string(c.english) + ":x\r\n";
    DictScanner scanner(raw);
    DictLine line;
    ASSERT_TRUE(scanner.next(&line));
    EXPECT_EQ(line.is_sense_line(), c.sense) << c.english;
  }
}

TEST(DictionaryTest, FindFromSlotReachesLaterSectionsAndTheTail) {
  // "bee" is filed under C and appended again at the end; "ant" only at the end.
  const std::string raw = "A=\r\nB=\r\nC=\r\nbee:1\r\n#nt:0\r\nbee:2\r\nant:3\r\n";
  const LetterIndex index = build_index(raw);
  EXPECT_EQ(find_from_slot(raw, index, "bee"), (FoundEntry{12, 19, "1"}));
  EXPECT_EQ(find_from_slot(raw, index, "ant")->japanese, "3");
  EXPECT_FALSE(find_from_slot(raw, index, "cat"));
  EXPECT_FALSE(find_from_slot(raw, index, ""));
}

TEST(DictionaryTest, PhraseKeys) {
  const struct {
    std::string_view english;
    bool phrase;
  } cases[] = {
      {"give up", true},
      {"as well as", true},
      {"a b c d e f", true},     // six words, the most
      {"a b c d e f g", false},  // seven
      {"give", false},           // one word is a word's entry
      {"give  up", false},       // two blanks
      {" give up", false},
      {"give up ", false},
      {"Give up", false},  // never asked for in upper case
      {"give-up", false},
      {"give 2up", false},
      {"mp3 player", true},
      {"give\tup", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_phrase_key(c.english), c.phrase) << c.english;
}

TEST(DictionaryTest, LivePhrasesAreNoLiveEntries) {
  const struct {
    std::string raw;
    bool phrase;
  } cases[] = {
      {"give up:x\r\n", true},
      {"#ive up:x\r\n", false},  // retired
      {"give up\r\n", false},    // no colon
      {"give:x\r\n", false},
  };
  for (const auto& c : cases) {
    DictScanner scanner(c.raw);
    DictLine line;
    ASSERT_TRUE(scanner.next(&line)) << c.raw;
    EXPECT_EQ(line.is_live_phrase(), c.phrase) << c.raw;
    EXPECT_FALSE(line.is_live_phrase() && line.is_live_entry()) << c.raw;
  }
}

TEST(DictionaryTest, LowerAsciiTouchesOnlyAToZ) {
  std::string word = "HeLLo\x82\x60@[Z";
  lower_ascii(&word);
  EXPECT_EQ(word, "hello\x82\x60@[z");
}

}  // namespace
}  // namespace kvt
