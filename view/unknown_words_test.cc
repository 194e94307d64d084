#include "view/unknown_words.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/testing.h"

namespace kvt {
namespace {

TEST(KnownWords, TheLookUpsRule) {
  // "bee" under A= stands before the slot of b; "#at" is retired; "cow" is in the tail.
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += std::string(1, c) + "=\r\n";
    if (c == 'A') raw += "bee:x\r\n#at:y\r\nant:z\r\n";
  }
  // The index is built before "cow" is appended, so that entry lies behind the slot of c and
  // passes the position test.
  const LetterIndex index = build_index(raw);
  raw += "cow:w\r\n";
  KnownWords known;
  known.take(raw, index);
  EXPECT_TRUE(known.knows("ant"));
  EXPECT_TRUE(known.knows("Ant"));
  EXPECT_TRUE(known.knows("cow"));
  EXPECT_FALSE(known.knows("bee"));
  EXPECT_FALSE(known.knows("at"));
}

TEST(KnownWords, APhraseIsFoundAsTheLookUpFindsItAroundAWord) {
  // "give up" under A= stands before the slot of g, the one under G= is
  // found; "#as well" is retired; "as well as" is in the tail.
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += std::string(1, c) + "=\r\n";
    if (c == 'A') raw += "give up:x\r\n#as well:y\r\n";
    if (c == 'G') raw += "give up:v\r\ngive  in:z\r\n";
  }
  const LetterIndex index = build_index(raw);
  raw += "as well as:w\r\n";
  KnownWords known;
  known.take(raw, index);
  for (const std::string phrase : {"Give Up", "as well as", "as well", "give  in", "give in"}) {
    std::string lower = phrase;
    lower_ascii(&lower);
    const std::optional<FoundEntry> found = find_from_slot(raw, index, lower);
    const std::string* gloss = known.gloss(phrase);
    ASSERT_EQ(gloss != nullptr, found.has_value() && is_phrase_key(lower)) << phrase;
    if (gloss != nullptr) {
      EXPECT_EQ(*gloss, found->japanese) << phrase;
    }
  }
  EXPECT_EQ(*known.gloss("give up"), "v");
}

TEST(KnownWords, TheGlossIsTheEntryTheLookUpShows) {
  // "bee" under A= stands before the slot of b, the one under B= is found;
  // of two entries behind the slot the first is.
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += std::string(1, c) + "=\r\n";
    if (c == 'A') raw += "bee:x\r\nant:z\r\n";
    if (c == 'B') raw += "bee:v\r\n";
  }
  const LetterIndex index = build_index(raw);
  raw += "ant:w\r\n";
  KnownWords known;
  known.take(raw, index);
  for (const std::string word : {"ant", "Bee", "cow"}) {
    std::string lower = word;
    lower_ascii(&lower);
    const std::optional<FoundEntry> found = find_from_slot(raw, index, lower);
    const std::string* gloss = known.gloss(word);
    ASSERT_EQ(gloss != nullptr, found.has_value()) << word;
    if (gloss != nullptr) {
      EXPECT_EQ(*gloss, found->japanese) << word;
    }
  }
  EXPECT_EQ(*known.gloss("bee"), "v");
}

TEST(ForEachWord, TheWordsTheConverterCounts) {
  const struct {
    std::string line;
    WordBytes bytes;
    std::vector<std::string> words;
  } cases[] = {
      // ア's trail byte is 'A': "Apple" is glued to it; behind 　 (0x81 0x40) a word stands.
      {"Hi, x2y 3rd \x83\x41pple \x81\x40word\n", WordBytes::kShiftJis, {"Hi", "x2y", "word"}},
      {"Rapha\xc3\xabl abc123 \xe3\x81\xaftest\n", WordBytes::kUtf8, {"abc123", "test"}},
      {"\xc3\xa9t\xc3\xa9 am\xce\xb1 am\n", WordBytes::kUtf8, {"am"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    for_each_word(c.line, c.bytes,
                  [&](size_t at, size_t n) { words.push_back(c.line.substr(at, n)); });
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(WordCensus, CountsTheDistinctUnknownWordsAndTheirBlocks) {
  ScratchDir dir;
  std::string text = "The cat\n";
  for (size_t i = 1; i < WordCensus::kBlockLines * 2; ++i) text += "the\n";
  text += "Cat dog\n";
  write_bytes(dir.file("t.txt"), text);
  const UniqueFd fd(::open(dir.file("t.txt").c_str(), O_RDONLY));
  LineStore lines;
  std::string err;
  ASSERT_TRUE(lines.fileread(fd.get(), &err)) << err;
  WordCensus census(&lines, WordBytes::kShiftJis);
  for (int i = 0; i < 500 && !census.done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(census.done());
  const std::string raw = full_dictionary({"the:x"});
  KnownWords known;
  known.take(raw, build_index(raw));
  const UnknownCount count = count_unknown(census, known);
  EXPECT_EQ(count.words, 2u);  // cat, dog
  EXPECT_EQ(count.blocks, (std::vector<bool>{true, false, true}));
}

TEST(WordCensus, BeginsOnlyWhenFirstAskedAndReadsTheStoresBytes) {
  LineStore lines;
  lines.load(
      "A quokka\r\nand a wom\rbat\x1a"
      "after the end\n");
  WordCensus census(&lines, WordBytes::kShiftJis);
  // Nothing is gathered before the first question.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(census.words().empty());
  for (int i = 0; i < 500 && !census.done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(census.done());
  std::set<std::string> words;
  for (const auto& [word, blocks] : census.words()) words.insert(word);
  // As the viewer's lines read: CRs dropped, up to the Ctrl-Z.
  EXPECT_EQ(words, (std::set<std::string>{"a", "quokka", "and", "wombat"}));
}

TEST(KnownWords, AWordInContextTakesTheSenseOfItsReading) {
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += std::string(1, c) + "=\r\n";
    if (c == 'F') raw += "found:base\r\nfound/*:base\r\nfound/d:past\r\nfound/n:\r\n";
    if (c == 'L') raw += "left:mine\r\nleft/*:left\r\nleft/d:went\r\n";
  }
  KnownWords known;
  known.take(raw, build_index(raw));
  const struct {
    const char* word;
    std::optional<char> reading;
    const char* gloss;
  } cases[] = {
      {"found", 'd', "past"},          {"Found", 'd', "past"},  // the word in any case
      {"found", std::nullopt, "base"},                          // no reading: the entry
      {"found", 'a', "base"},                                   // no sense of that letter
      {"found", 'n', "base"},                                   // an empty sense is no gloss
      {"left", 'd', "mine"},  // a changed entry wins in every context
  };
  for (const auto& c : cases) {
    const std::string* gloss = known.gloss_in_context(c.word, c.reading);
    ASSERT_NE(gloss, nullptr) << c.word;
    EXPECT_EQ(*gloss, c.gloss) << c.word << " " << c.reading.value_or('-');
  }
  EXPECT_EQ(known.gloss_in_context("gone", 'd'), nullptr);
}

}  // namespace
}  // namespace kvt
