#include "importer/merge.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/dictionary.h"
#include "common/letter_index.h"

namespace kvt {
namespace {

// The 26 headers with the given lines (LF ends) spliced in behind some of
// them; a header in skip is left out.
std::string with_headers(const std::vector<std::pair<char, std::string>>& sections,
                         std::string_view skip = "") {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (skip.find(letter) == std::string_view::npos) text += std::string{letter, '='} + "\n";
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

MergeResult merge(std::string_view existing, std::optional<uint64_t> indexed_end,
                  const std::vector<ImportEntry>& imported = kImported,
                  const ImportRecord& earlier = ImportRecord(),
                  const std::vector<ImportEntry>& listed = {}) {
  std::vector<const ImportEntry*> listed_entries;
  for (const ImportEntry& entry : listed) listed_entries.push_back(&entry);
  MergeResult result;
  std::string err;
  EXPECT_TRUE(
      merge_dictionary(existing, indexed_end, earlier, listed_entries, imported, &result, &err))
      << err;
  return result;
}

TEST(Merge, WritesANewDictionaryWithAllHeaders) {
  MergeResult r = merge("", std::nullopt);
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "apple:APPLE\n"},
                                             {'B', "book:" + kBook + "\n"},
                                             {'D', "dog:" + kDog + "\n"},
                                             {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(r.counts.added, 4u);
  EXPECT_EQ(r.written.size(), 4u);
  EXPECT_EQ(r.counts.user_lines, 0u);
  EXPECT_EQ(r.counts.headers_added, "");
}

TEST(Merge, PutsTheUsersEntriesFirstAndLeavesTheirWordsAlone) {
  std::string existing =
      crlf(with_headers({{'A', "ant:ARI\n"}, {'B', "book:MINE\n#ook:OLD\nnote\n"}}));
  MergeResult r = merge(existing, existing.size());
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "ant:ARI\napple:APPLE\n"},
                                             {'B', "book:MINE\n#ook:OLD\nnote\n"},
                                             {'D', "dog:" + kDog + "\n"},
                                             {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(r.counts.user_has_word, 1u);
  EXPECT_EQ(r.counts.user_lines, 4u);
  EXPECT_EQ(r.written.size(), 3u);
  // The user's entry is what every reader finds first.
  LetterIndex index = build_index(r.dictionary);
  DictScanner scan(r.dictionary, index[1]);
  DictLine line;
  ASSERT_TRUE(scan.next(&line));
  EXPECT_EQ(line.english, "book");
  EXPECT_EQ(line.japanese, "MINE");
}

TEST(Merge, MovesTailEntriesIntoTheirSectionsInOrder) {
  std::string indexed = crlf(with_headers({{'C', "cat:NEKO\n"}}));
  std::string existing =
      indexed + crlf("cow:USHI\n#pple:OLD\napple:NEW\ncat:SECOND\nremark\nBig:X\n");
  MergeResult r = merge(existing, indexed.size());
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "apple:NEW\n"},
                                             {'B', "book:" + kBook + "\n"},
                                             {'C', "cat:NEKO\ncow:USHI\ncat:SECOND\n"},
                                             {'D', "dog:" + kDog + "\n"},
                                             {'Z', "#pple:OLD\nremark\nBig:X\nzoo:ZOO\n"}})));
  EXPECT_EQ(r.counts.moved(), 3u);
  EXPECT_EQ(r.counts.moved_from_tail[0], 1u);
  EXPECT_EQ(r.counts.moved_from_tail[2], 2u);
  EXPECT_EQ(r.counts.user_has_word, 1u);  // apple
}

TEST(Merge, AWordTheViewerRegisteredWinsOverOneFiledUnderAnotherLetter) {
  // The viewer found no "book" from B's slot on, so the user registered one.
  const std::string indexed = crlf(with_headers({{'A', "book:OLD\n"}}));
  MergeResult r = merge(indexed + crlf("book:NEW\n"), indexed.size());
  EXPECT_NE(r.dictionary.find(crlf("B=\nbook:NEW\nbook:OLD\n")), std::string::npos) << r.dictionary;
}

// Where a live entry outside its letter's section stood, where it goes, and why.
TEST(Merge, MovesStrandedEntriesIntoTheirSectionsAheadOfTheImportedOnes) {
  const std::vector<ImportEntry> imported = {
      {"cup", "CUP"}, {"pen", "PEN"}, {"queen", "JOOU"}, {"quiz", "QUIZ"}};
  struct Case {
    std::string name;
    std::string existing;
    std::optional<uint64_t> indexed_end;
    std::string section;  // the lines the merged dictionary holds from one header to the next
    char letter;
    std::array<size_t, kLetters> MergeCounts::*why;
    std::string headers_added;
  };
  const std::string no_q = crlf(with_headers({{'P', "pig:BUTA\nqueen:KUIIN\n"}}, "Q"));
  const std::string c_section = crlf(with_headers({{'B', "cow:USHI\n"}, {'C', "cat:NEKO\n"}}));
  const std::vector<Case> cases = {
      {"the Q= header is missing", no_q, no_q.size(), "Q=\nqueen:KUIIN\nquiz:QUIZ\nR=\n", 'q',
       &MergeCounts::moved_from_other_section, "Q"},
      {"before the first header", crlf("queen:KUIIN\n#oo:X\n") + crlf(with_headers({})),
       std::nullopt, "Q=\nqueen:KUIIN\nquiz:QUIZ\nR=\n", 'q',
       &MergeCounts::moved_from_before_headers, ""},
      {"no index, so no tail", crlf(with_headers({{'Z', "zoo:ZOO\nqueen:KUIIN\n"}})), std::nullopt,
       "Q=\nqueen:KUIIN\nquiz:QUIZ\nR=\n", 'q', &MergeCounts::moved_from_other_section, ""},
      {"own lines, then the tail's (the newest), then those filed elsewhere, then imported ones",
       c_section + crlf("crow:KARASU\n"), c_section.size(),
       "C=\ncat:NEKO\ncrow:KARASU\ncow:USHI\ncup:CUP\nD=\n", 'c',
       &MergeCounts::moved_from_other_section, ""},
  };
  for (const Case& c : cases) {
    MergeResult r = merge(c.existing, c.indexed_end, imported);
    EXPECT_NE(r.dictionary.find(crlf(c.section)), std::string::npos) << c.name << "\n"
                                                                     << r.dictionary;
    EXPECT_EQ((r.counts.*c.why)[c.letter - 'a'], 1u) << c.name;
    EXPECT_EQ(r.counts.headers_added, c.headers_added) << c.name;
  }
}

TEST(Merge, KeepsLinesBeforeTheHeadersAndAddsMissingHeaders) {
  std::string existing = crlf("my words\nB=\nbee:HACHI\nD=\n");
  MergeResult r = merge(existing, existing.size());
  EXPECT_EQ(r.dictionary,
            crlf("my words\n" + with_headers({{'A', "apple:APPLE\n"},
                                              {'B', "bee:HACHI\nbook:" + kBook + "\n"},
                                              {'D', "dog:" + kDog + "\n"},
                                              {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(r.counts.headers_added, "ACEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(Merge, ReadsTheOldFileAsDosText) {
  // LF-only lines, a last line without a line end, Ctrl-Z and what stands behind it.
  struct Case {
    std::string end;
    size_t dropped;  // the bytes behind the Ctrl-Z, the Ctrl-Z not counted
  };
  const std::vector<Case> cases = {{"\x1a\r\n\x1a", 3}, {"\x1a", 0}, {"", 0}};
  for (const Case& c : cases) {
    MergeResult r = merge(with_headers({}) + "zebra:SHIMAUMA" + c.end, std::nullopt);
    EXPECT_NE(r.dictionary.find("Z=\r\nzebra:SHIMAUMA\r\nzoo:ZOO\r\n"), std::string::npos);
    EXPECT_EQ(r.counts.bytes_dropped, c.dropped) << testing::PrintToString(c.end);
  }
}

TEST(Merge, RefusesHeadersThatLeaveTheSectionsUnknown) {
  struct Case {
    std::string existing;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"A=\r\nC=\r\nB=\r\n", "line 3, \"B=\", reads as the header of B="},
      // Lines behind a Ctrl-Z, which no program reads, are not dropped unsaid.
      {"A=\r\n\x1a"
       "hidden:X\r\n",
       "10 bytes stand behind the Ctrl-Z at offset 4"},
      {"A=\r\nA=\r\n", "out of order"},
      // The line that is no plain header comes first: it is the one to change.
      {"A=\r\nF=\r\nnote about X=\r\nG=\r\n",
       "line 4, \"G=\", reads as the header of G=, which is repeated or out of order there (line "
       "3, \"note about X=\", reads as the header of X=)"},
      // "\x83" "A" is a katakana letter, and the line ends in "A=": the index
      // builder would open section A here, behind H.
      {crlf(with_headers({{'H',
                           "hello:\x83"
                           "A=\n"}})),
       "header of A="},
      // A last line gets a line end in the merged file and opens a section there.
      {"B=\r\nA=", "header of A="},
  };
  for (const Case& c : cases) {
    MergeResult r;
    std::string err;
    EXPECT_FALSE(
        merge_dictionary(c.existing, std::nullopt, ImportRecord(), {}, kImported, &r, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(Merge, KeepsAHeaderLineAsTheUserWroteIt) {
  std::string existing = "A=\r\nsee B=\r\n";
  MergeResult r = merge(existing, std::nullopt);
  EXPECT_NE(r.dictionary.find("\r\nsee B=\r\nbook:"), std::string::npos);
  EXPECT_EQ(build_index(r.dictionary)[1], r.dictionary.find("book:"));
}

TEST(Merge, ReplacesTheLinesOfTheEarlierImportAndKeepsTheUsers) {
  const MergeResult first = merge("", std::nullopt);
  const std::string record_file = format_record(first.written);
  const ImportRecord record(record_file);
  // The user changes dog in place; the viewer retires apple and appends its
  // own, behind the indexed end.
  std::string changed = first.dictionary;
  changed.replace(changed.find("dog:" + kDog), 4 + kDog.size(), "dog:MINE");
  changed[changed.find("apple:APPLE")] = '#';
  const std::string existing = changed + "apple:RINGO\r\n";
  const std::vector<ImportEntry> imported = {
      {"apple", "NEW"}, {"book", "NEW"}, {"dog", "NEW"}, {"zoo", "ZOO"}};

  MergeResult r = merge(existing, changed.size(), imported, record);
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "#pple:APPLE\napple:RINGO\n"},
                                             {'B', "book:NEW\n"},
                                             {'D', "dog:MINE\n"},
                                             {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(r.counts.earlier_import, 2u);  // book, zoo
  EXPECT_EQ(r.counts.user_lines, 3u);
  EXPECT_EQ(r.counts.user_has_word, 2u);  // apple, dog
  EXPECT_EQ(r.counts.added, 2u);
}

TEST(Merge, ARepeatedImportLeavesOutWhatItNoLongerImports) {
  const MergeResult first = merge(crlf("A=\nant:ARI\n"), std::nullopt);
  const ImportRecord record(format_record(first.written));
  MergeResult r = merge(first.dictionary, std::nullopt, {{"book", kBook}}, record);
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "ant:ARI\n"}, {'B', "book:" + kBook + "\n"}})));
  EXPECT_EQ(r.counts.earlier_import, 4u);
  EXPECT_EQ(r.counts.user_lines, 1u);
}

TEST(Merge, PutsListedEntriesBehindTheUsersLinesAndAheadOfTheImportedOnes) {
  const std::string indexed = crlf(with_headers({{'B', "book:MINE\n"}, {'C', "crow:KARASU\n"}}));
  const std::string existing = indexed + crlf("cat:NEKO\n");
  // The first listed entry of a word wins; one for a word of the user's is left out.
  const std::vector<ImportEntry> listed = {
      {"cow", "USHI"}, {"book", "HON"}, {"apple", "RINGO"}, {"cow", "GYUU"}};
  MergeResult r = merge(existing, indexed.size(), kImported, ImportRecord(), listed);
  EXPECT_EQ(r.dictionary, crlf(with_headers({{'A', "apple:RINGO\n"},
                                             {'B', "book:MINE\n"},
                                             {'C', "crow:KARASU\ncat:NEKO\ncow:USHI\n"},
                                             {'D', "dog:" + kDog + "\n"},
                                             {'Z', "zoo:ZOO\n"}})));
  EXPECT_EQ(r.listed_written, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(r.counts.user_has_word, 2u);  // apple, book
  // Only the imported entries go into the record.
  ASSERT_EQ(r.written.size(), 2u);
  EXPECT_EQ(r.written[0]->english, "dog");
  EXPECT_EQ(r.written[1]->english, "zoo");
}

TEST(ImportRecord, StandingEntriesAreTheRecordedLinesStillInTheDictionary) {
  const ImportEntry dog = {"dog", kDog}, apple = {"apple", "APPLE"}, zoo = {"zoo", "ZOO"};
  const ImportRecord record(format_record({&apple, &dog, &zoo}));
  // zoo was changed by the user, apple stands twice.
  const std::string existing = crlf(with_headers({{'A', "apple:APPLE\nant:ARI\napple:APPLE\n"},
                                                  {'D', "dog:" + kDog + "\n"},
                                                  {'Z', "zoo:MINE\n"}}));
  const std::vector<ImportEntry> standing = standing_entries(existing, record);
  ASSERT_EQ(standing.size(), 2u);
  EXPECT_EQ(standing[0].english + ":" + standing[0].japanese, "apple:APPLE");
  EXPECT_EQ(standing[1].english + ":" + standing[1].japanese, "dog:" + kDog);
}

TEST(ImportRecord, HoldsOnlyTheEntryLinesOfItsFile) {
  const ImportEntry book = {"book", kBook};
  const std::string file = format_record({&book});
  EXPECT_TRUE(file.ends_with("\r\nbook:" + kBook + "\r\n"));
  const ImportRecord record(file);
  EXPECT_TRUE(record.holds("book:" + kBook));
  DictScanner scanner(file);
  DictLine comment;
  ASSERT_TRUE(scanner.next(&comment));
  EXPECT_FALSE(record.holds(comment.text));
  // A retired or changed line is the user's.
  EXPECT_FALSE(ImportRecord("#ook:X\r\n").holds("#ook:X"));
  EXPECT_FALSE(record.holds("book:" + kBook + " "));
  EXPECT_EQ(record_path("/d/KVT.DIC"), "/d/KVT.DIC.imported");
}

TEST(ClassifyLines, SortsEachLineByWhereItGoes) {
  using Views = std::vector<std::string_view>;
  const struct {
    const char* name;
    std::string text;
    std::optional<uint64_t> indexed_end;
    Views before_headers, staying_b, moved_b, moved_tail_b;
  } cases[] = {
      {"in its section", "B=\nbook:x\n", std::nullopt, {}, {"book:x"}, {}, {}},
      {"before the headers", "book:x\nnote\nB=\n", std::nullopt, {"note"}, {}, {"book:x"}, {}},
      {"under another header",
       "A=\nbook:x\nB=\nbee:y\n",
       std::nullopt,
       {},
       {"bee:y"},
       {"book:x"},
       {}},
      {"in the tail", "B=\nZ=\nbook:x\n", 6, {}, {}, {}, {"book:x"}},
      {"a retired entry stays", "A=\n-book:x\n", std::nullopt, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    ClassifiedLines lines;
    MergeCounts counts;
    std::string err;
    ASSERT_TRUE(classify_lines(c.text, c.indexed_end, ImportRecord(), &lines, &counts, &err))
        << c.name << ": " << err;
    EXPECT_EQ(lines.staying[0], c.before_headers) << c.name;
    EXPECT_EQ(lines.staying[2], c.staying_b) << c.name;
    EXPECT_EQ(lines.moved[1], c.moved_b) << c.name;
    EXPECT_EQ(lines.moved_tail[1], c.moved_tail_b) << c.name;
    EXPECT_EQ(counts.moved(), c.moved_b.size() + c.moved_tail_b.size()) << c.name;
  }
}

}  // namespace
}  // namespace kvt
