#include "importer/merge.h"

#include <gtest/gtest.h>

#include "common/dictionary.h"
#include "common/letter_index.h"

namespace kvt {
namespace {

// The 26 headers with the given lines (LF ends) spliced in behind some of them.
std::string with_headers(const std::vector<std::pair<char, std::string>>& sections) {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    text += std::string{letter, '='} + "\n";
    for (const auto& [l, lines] : sections) {
      if (l == letter) text += lines;
    }
  }
  return text;
}

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// "本" and "犬" in Shift-JIS.
const std::string kBook = "\x96\x7b";
const std::string kDog = "\x8c\xa2";

const std::vector<ImportEntry> kImported = {
    {"apple", "APPLE"}, {"book", kBook}, {"dog", kDog}, {"zoo", "ZOO"}};

std::string merge(std::string_view existing, std::optional<size_t> indexed_end,
                  MergeCounts* counts = nullptr) {
  std::string out, err;
  MergeCounts local;
  EXPECT_TRUE(
      merge_dictionary(existing, indexed_end, kImported, &out, counts ? counts : &local, &err))
      << err;
  return out;
}

TEST(Merge, WritesANewDictionaryWithAllHeaders) {
  MergeCounts counts;
  std::string out = merge("", std::nullopt, &counts);
  EXPECT_EQ(out, crlf(with_headers({{'A', "apple:APPLE\n"},
                                    {'B', "book:" + kBook + "\n"},
                                    {'D', "dog:" + kDog + "\n"},
                                    {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(counts.added, 4u);
  EXPECT_EQ(counts.user_lines, 0u);
}

TEST(Merge, PutsTheUsersEntriesFirstAndLeavesTheirWordsAlone) {
  std::string existing =
      crlf(with_headers({{'A', "ant:ARI\n"}, {'B', "book:MINE\n#ook:OLD\nnote\n"}}));
  MergeCounts counts;
  std::string out = merge(existing, existing.size(), &counts);
  EXPECT_EQ(out, crlf(with_headers({{'A', "ant:ARI\napple:APPLE\n"},
                                    {'B', "book:MINE\n#ook:OLD\nnote\n"},
                                    {'D', "dog:" + kDog + "\n"},
                                    {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(counts.user_has_word, 1u);
  EXPECT_EQ(counts.user_lines, 4u);
  // The user's entry is what every reader finds first.
  LetterIndex index = build_index(out);
  DictScanner scan(out, index[1]);
  DictLine line;
  ASSERT_TRUE(scan.next(&line));
  EXPECT_EQ(line.english, "book");
  EXPECT_EQ(line.japanese, "MINE");
}

TEST(Merge, MovesTailEntriesIntoTheirSectionsInOrder) {
  std::string indexed = crlf(with_headers({{'C', "cat:NEKO\n"}}));
  std::string existing =
      indexed + crlf("cow:USHI\n#pple:OLD\napple:NEW\ncat:SECOND\nremark\nBig:X\n");
  MergeCounts counts;
  std::string out = merge(existing, indexed.size(), &counts);
  EXPECT_EQ(out, crlf(with_headers({{'A', "apple:NEW\n"},
                                    {'B', "book:" + kBook + "\n"},
                                    {'C', "cat:NEKO\ncow:USHI\ncat:SECOND\n"},
                                    {'D', "dog:" + kDog + "\n"},
                                    {'Z', "#pple:OLD\nremark\nBig:X\nzoo:ZOO\n"}})));
  EXPECT_EQ(counts.tail_moved, 3u);
  EXPECT_EQ(counts.user_has_word, 1u);  // apple
}

TEST(Merge, TakesNoTailWithoutAnIndex) {
  std::string existing = crlf(with_headers({})) + crlf("cow:USHI\n");
  std::string out = merge(existing, std::nullopt);
  EXPECT_NE(out.find(crlf("Z=\ncow:USHI\nzoo:ZOO\n")), std::string::npos);
}

TEST(Merge, KeepsLinesBeforeTheHeadersAndAddsMissingHeaders) {
  std::string existing = crlf("my words\nB=\nbee:HACHI\nD=\n");
  std::string out = merge(existing, existing.size());
  EXPECT_EQ(out, crlf("my words\n" + with_headers({{'A', "apple:APPLE\n"},
                                                   {'B', "bee:HACHI\nbook:" + kBook + "\n"},
                                                   {'D', "dog:" + kDog + "\n"},
                                                   {'Z', "zoo:ZOO\n"}})));
}

TEST(Merge, ReadsTheOldFileAsDosText) {
  // LF-only lines, a last line without a line end, and bytes behind a Ctrl-Z.
  std::string existing = with_headers({}) + "zebra:SHIMAUMA\x1a" + "hidden:X\r\n";
  MergeCounts counts;
  std::string out = merge(existing, std::nullopt, &counts);
  EXPECT_NE(out.find("Z=\r\nzebra:SHIMAUMA\r\nzoo:ZOO\r\n"), std::string::npos);
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  EXPECT_EQ(counts.bytes_dropped, 11u);
}

TEST(Merge, RefusesHeadersOutOfOrderOrRepeated) {
  for (std::string_view existing : {"A=\r\nC=\r\nB=\r\n", "A=\r\nA=\r\n"}) {
    std::string out, err;
    MergeCounts counts;
    EXPECT_FALSE(merge_dictionary(existing, std::nullopt, kImported, &out, &counts, &err));
    EXPECT_NE(err.find("out of order"), std::string::npos) << err;
  }
}

TEST(Merge, AnEntryOutsideItsSectionDoesNotHideTheImportedOne) {
  // No reader finds a b-section "dog", so the imported one is still written.
  MergeCounts counts;
  std::string out = merge(crlf(with_headers({{'B', "dog:mine\n"}})), std::nullopt, &counts);
  EXPECT_NE(out.find("D=\r\ndog:" + kDog + "\r\n"), std::string::npos);
  EXPECT_NE(out.find("B=\r\ndog:mine\r\nbook:"), std::string::npos);
  EXPECT_EQ(counts.user_has_word, 0u);
}

TEST(Merge, RefusesALineThatTheIndexWouldTakeForAHeader) {
  // "\x83" "A" is a katakana letter, and the line ends in "A=": the index
  // builder would open section A here, behind H.
  std::string existing = crlf(with_headers({{'H',
                                             "hello:\x83"
                                             "A=\n"}}));
  std::string out, err;
  MergeCounts counts;
  EXPECT_FALSE(merge_dictionary(existing, std::nullopt, kImported, &out, &counts, &err));
  EXPECT_NE(err.find("header of A"), std::string::npos) << err;
}

TEST(Merge, KeepsAHeaderLineAsTheUserWroteIt) {
  std::string existing = "A=\r\nsee B=\r\n";
  std::string out = merge(existing, std::nullopt);
  EXPECT_NE(out.find("\r\nsee B=\r\nbook:"), std::string::npos);
  EXPECT_EQ(build_index(out)[1], out.find("book:"));
}

}  // namespace
}  // namespace kvt
