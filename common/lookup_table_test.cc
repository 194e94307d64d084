#include "common/lookup_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <latch>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/dos_text.h"
#include "common/table_testing.h"
#include "common/testing.h"
#include "common/unique_fd.h"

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

TEST(LookupTableTest, HoldsSenseLinesUnderTheirWholeKey) {
  std::string dic = dictionary_with("aim:nerai\r\naim/v:nerau\r\naim/*:nerai\r\naim/q:x\r\n");
  EXPECT_EQ(find(dic, "aim"), "nerai");
  EXPECT_EQ(find(dic, "aim/v"), "nerau");
  EXPECT_EQ(find(dic, "AIM/v"), "nerau");
  EXPECT_EQ(find(dic, "aim/*"), "nerai");
  EXPECT_EQ(find(dic, "aim/q"), std::nullopt);  // no sense letter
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

// A line with a CR inside is read into the scanner's own buffer, which the
// next line reuses: the phrase's beginnings must not be taken from there.
TEST(LookupTableTest, PhraseEntriesWithACrInside) {
  std::string dic;
  for (char c = 'A'; c <= 'Z'; ++c) {
    dic += std::string(1, c) + "=\r\n";
    if (c == 'G') dic += "give \rup:G\r\ngo \ron:O\r\ngood:\rx\r\ngrow \rup fast:F\r\n";
  }
  const LookupTable lookup(dic, build_index(dic));
  EXPECT_EQ(lookup.find_phrase("give up"), "G");
  EXPECT_EQ(lookup.find_phrase("grow up fast"), "F");
  EXPECT_TRUE(lookup.phrase_goes_on("give "));
  EXPECT_TRUE(lookup.phrase_goes_on("grow up "));
  EXPECT_TRUE(lookup.phrase_goes_on("go "));
}

TEST(LookupTableTest, PhraseEntries) {
  const std::string dic = dictionary_with(
      "as well as:A\r\nas well:B\r\nas well as:late\r\nat all:C\r\nAs of:x\r\nan  egg:x\r\n"
      "be quiet:wrong section\r\n",
      "by the way:D\r\n");
  LookupTable lookup(dic, build_index(dic));
  const struct {
    std::string words;
    std::optional<std::string_view> part;
  } phrases[] = {
      {"as well as", "A"},  // the first of two wins
      {"As Well AS", "A"},  // compared in lower case
      {"as well", "B"},           {"at all", "C"},
      {"by the way", "D"},        {"as of", std::nullopt},  // upper case in the English part
      {"an egg", std::nullopt},                             // two blanks in it
      {"be quiet", std::nullopt},                           // filed under another letter
      {"as", std::nullopt},       {"well as", std::nullopt},
  };
  for (const auto& p : phrases) EXPECT_EQ(lookup.find_phrase(p.words), p.part) << p.words;
  const struct {
    std::string prefix;
    bool goes_on;
  } prefixes[] = {
      {"as ", true},     {"AS WELL ", true}, {"as well as ", false}, {"at ", true},
      {"by the ", true}, {"a ", false},      {"well ", false},       {"be ", false},
  };
  for (const auto& p : prefixes) EXPECT_EQ(lookup.phrase_goes_on(p.prefix), p.goes_on) << p.prefix;
  // A word is never answered by a phrase's mark.
  EXPECT_EQ(lookup.find("as"), std::nullopt);
  // A mark's filter lets through every word that goes on in a phrase, and
  // keeps out nearly all others.
  const struct {
    std::string prefix, next;
  } goes_on[] = {{"as ", "well"}, {"As ", "WELL"}, {"as well ", "as"},
                 {"at ", "all"},  {"by ", "the"},  {"by the ", "way"}};
  for (const auto& g : goes_on) {
    EXPECT_TRUE(LookupTable::may_go_on(*lookup.phrase_marks(g.prefix), g.next)) << g.prefix;
  }
  size_t let_through = 0;
  for (int i = 0; i < 1000; ++i) {
    let_through += LookupTable::may_go_on(*lookup.phrase_marks("as "), "w" + std::to_string(i));
  }
  EXPECT_LT(let_through, 50u);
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

// The look-up in two steps, as the converter takes it, the word followed by
// other bytes as in a line of text.
std::optional<std::string_view> find_in_two_steps(const LookupTable& lookup,
                                                  const std::string& word) {
  const std::string line = word + "; zzzzzzzzzzzzzzzz";
  uint64_t first8, next8;
  std::memcpy(&first8, line.data(), 8);
  std::memcpy(&next8, line.data() + 8, 8);
  const std::string_view in_line(line.data(), word.size());
  return lookup.find(in_line, lookup.prepare(in_line, first8, next8));
}

TEST(LookupTableTest, TheTagFromAKnownHeadAndTailIsTheTagOfTheBytes) {
  // Lengths around the head's 8 bytes, the tail's 16 and the longer keys' steps.
  const std::string bytes = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789aBcDeF";
  for (const uint64_t fold : {table_key::kFold, uint64_t{0}}) {
    for (size_t n = 1; n <= 40; ++n) {
      const char* p = bytes.data();
      const uint64_t head = table_key::head_of(p, n, fold);
      EXPECT_EQ(table_key::tag_of_known(p, n, head, table_key::tail_of(p, n, fold), fold),
                table_key::tag_of(p, n, head, fold))
          << n << " " << fold;
    }
  }
}

TEST(LookupTableTest, WordsSharingTheirFirstBytesStayApart) {
  // The slot keeps a key's first 8 bytes: words of every length around that,
  // alike in those bytes, each find their own entry and no other.
  const std::vector<std::string> keys = {"a",
                                         "ab",
                                         "abc",
                                         "abcd",
                                         "abcdefg",
                                         "abcdefgh",
                                         "abcdefghi",
                                         "abcdefgx",
                                         "abcdefghij",
                                         "abcdefghiz",
                                         "abcdefghijklmnop",
                                         "abcdefghijklmnox",
                                         "abcdefghijklmnopq",
                                         "abcdefghijklmnopr"};
  std::vector<std::string> lines;
  for (size_t i = 0; i < keys.size(); ++i) lines.push_back(keys[i] + ":" + std::to_string(i));
  const std::string dic = full_dictionary(lines);
  const LookupTable lookup(dic, build_index(dic));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(lookup.find(keys[i]), std::to_string(i)) << keys[i];
    std::string upper = keys[i];
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(lookup.find(upper), std::to_string(i)) << upper;
    EXPECT_EQ(find_in_two_steps(lookup, keys[i]), std::to_string(i)) << keys[i];
    EXPECT_EQ(find_in_two_steps(lookup, upper), std::to_string(i)) << upper;
  }
  for (const char* missing :
       {"abce", "abcdefgi", "abcdefghia", "abcdefghijklmnoz", "abcdefghijklmnopz", "abcdefghijk"}) {
    EXPECT_EQ(lookup.find(missing), std::nullopt) << missing;
    EXPECT_EQ(find_in_two_steps(lookup, missing), std::nullopt) << missing;
  }
}

TEST(LookupTableTest, PartsOfEveryLengthAroundWhatTheSlotHolds) {
  std::vector<std::string> lines;
  for (char c = 'a'; c <= 'u'; ++c)
    lines.push_back(std::string(1, c) + ":" + std::string(c - 'a', c));
  const std::string dic = full_dictionary(lines);
  const LookupTable lookup(dic, build_index(dic));
  for (char c = 'a'; c <= 'u'; ++c) {
    const std::optional<std::string_view> part = lookup.find(std::string(1, c));
    ASSERT_TRUE(part) << c;
    EXPECT_EQ(*part, std::string(c - 'a', c));
    // A short part is copied in one 16-byte move.
    EXPECT_TRUE(lookup.padded(*part).readable(part->data(), 16));
  }
}

TEST(LookupTableTest, PlacesTellEveryEntryApartAndNothingElse) {
  // One-letter keys, whose entries lie as close together as entries can,
  // with parts that stay in the slot and parts that lie in the entries.
  const size_t lengths[] = {0, 1, 14, 15, 16, 17, 40};
  std::vector<std::string> lines;
  std::vector<std::string> words;
  for (char c = 'a'; c <= 'z'; ++c) {
    const size_t n = lengths[static_cast<size_t>(c - 'a') % std::size(lengths)];
    words.push_back(std::string(1, c));
    lines.push_back(words.back() + ":" + std::string(n, c));
  }
  const std::string dic = full_dictionary(lines);
  const LookupTable lookup(dic, build_index(dic));
  const std::unique_ptr<LookupTable> utf8 = lookup.recoded(Recoder("CP932", "UTF-8"));
  std::set<size_t> places;
  for (const std::string& w : words) {
    const std::optional<std::string_view> part = lookup.find(w);
    ASSERT_TRUE(part) << w;
    const size_t place = lookup.place_of(*part);
    EXPECT_LT(place, lookup.place_count()) << w;
    EXPECT_TRUE(places.insert(place).second) << w << " shares its place";
    const std::string upper(1, static_cast<char>(w[0] - 'a' + 'A'));
    EXPECT_EQ(lookup.place_of(*lookup.find(upper)), place) << w;
    const std::string copy(*part);
    EXPECT_EQ(lookup.place_of(copy), lookup.place_count()) << w;
    EXPECT_EQ(lookup.place_of(*utf8->find(w)), lookup.place_count()) << w;
  }
}

TEST(LookupTableTest, RecodedTableKeepsEveryWinner) {
  // りんご and みかん in Shift-JIS.
  const std::string dic = full_dictionary(
      {"apple:\x82\xe8\x82\xf1\x82\xb2", "apple:x", "orange:\x82\xdd\x82\xa9\x82\xf1"});
  const LookupTable sjis(dic, build_index(dic));
  const std::unique_ptr<LookupTable> utf8 = sjis.recoded(Recoder("CP932", "UTF-8"));
  EXPECT_EQ(utf8->find("Apple"), "\xe3\x82\x8a\xe3\x82\x93\xe3\x81\x94");
  EXPECT_EQ(utf8->find("orange"), "\xe3\x81\xbf\xe3\x81\x8b\xe3\x82\x93");
  EXPECT_EQ(utf8->find("pear"), std::nullopt);
  EXPECT_EQ(utf8->longest_word(), sjis.longest_word());
}

// A dictionary and its table file in a scratch folder.
class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_bytes(dic_path_, kDic);
    index_ = build_index(kDic);
    dic_fd_ = UniqueFd(::open(dic_path_.c_str(), O_RDONLY));
    ASSERT_TRUE(source_of(dic_fd_.get(), index_, &source_));
    source_.content_hash = content_hash(kDic);
    ASSERT_TRUE(LookupTable(kDic, index_).save(table_path_, source_).ok());
  }
  // The dictionary was written just now: open() compares its bytes.
  std::unique_ptr<LookupTable> open_table() const {
    return LookupTable::open(table_path_, source_, dic_fd_.get());
  }
  // Overwrites the table file's byte at offset (from the end when negative).
  void poke(long offset, char byte) {
    UniqueFd fd(::open(table_path_.c_str(), O_RDWR));
    const off_t at = offset >= 0 ? offset : ::lseek(fd.get(), 0, SEEK_END) + offset;
    ASSERT_EQ(::pwrite(fd.get(), &byte, 1, at), 1);
  }
  // Inverts the table file's byte at offset: unlike a poked value, it is
  // never the byte that was there already.
  void flip(long offset) {
    const std::string whole = read_bytes(table_path_);
    poke(offset, static_cast<char>(~whole.at(static_cast<size_t>(offset))));
  }

  static inline const std::string kDic =
      full_dictionary({"apple:one", "banana:two", "internationalization:a part of over 16 bytes"});
  // What the table of kDic answers, words found and not.
  static inline const std::vector<std::pair<std::string, std::optional<std::string>>> kAnswers = {
      {"APPLE", "one"},
      {"banana", "two"},
      {"Internationalization", "a part of over 16 bytes"},
      {"internationalizations", std::nullopt},
      {"cherry", std::nullopt},
  };
  static constexpr size_t kHeaderSize = 384;
  // kDic's table has 64 slots: its body is three blocks, their sums one unit of 64 bytes.
  static constexpr size_t kBodyAt = kHeaderSize + 64;
  ScratchDir dir_;
  std::string dic_path_ = dir_.file("KVT.DIC");
  std::string table_path_ = dir_.file("KVT.TBL");
  LetterIndex index_{};
  UniqueFd dic_fd_;
  TableSource source_;
};

TEST_F(TableFileTest, MappedTableAnswersAsTheBuiltOne) {
  const std::unique_ptr<LookupTable> mapped = open_table();
  ASSERT_NE(mapped, nullptr);
  for (const auto& [word, part] : kAnswers) EXPECT_EQ(mapped->find(word), part) << word;
  EXPECT_EQ(mapped->longest_word(), 20u);
}

TEST_F(TableFileTest, TableOfAnotherSourceIsNeverTrusted) {
  const std::vector<std::pair<const char*, std::function<void(TableSource*)>>> cases = {
      {"device", [](TableSource* s) { ++s->device; }},
      {"inode", [](TableSource* s) { ++s->inode; }},
      {"size", [](TableSource* s) { ++s->size; }},
      {"mtime", [](TableSource* s) { ++s->mtime_ns; }},
      {"ctime", [](TableSource* s) { ++s->ctime_ns; }},
      {"a letter's slot", [](TableSource* s) { ++s->index[3]; }},
      {"the indexed end", [](TableSource* s) { ++s->index[kLetters]; }},
  };
  for (const auto& [what, change] : cases) {
    TableSource other = source_;
    change(&other);
    EXPECT_EQ(LookupTable::open(table_path_, other), nullptr) << what;
  }
}

TEST_F(TableFileTest, DamagedFileIsNeverTrusted) {
  const std::string whole = read_bytes(table_path_);
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"missing", [&] { ::unlink(table_path_.c_str()); }},
      {"empty", [&] { write_bytes(table_path_, ""); }},
      {"cut in its header", [&] { write_bytes(table_path_, whole.substr(0, 100)); }},
      {"cut in its entries", [&] { write_bytes(table_path_, whole.substr(0, whole.size() - 1)); }},
      {"longer", [&] { write_bytes(table_path_, whole + "x"); }},
      {"magic", [&] { poke(0, 'X'); }},
      {"version", [&] { poke(8, 99); }},
      {"a recorded number", [&] { flip(24); }},  // the checksum no longer fits
      {"checksum", [&] { flip(376); }},
  };
  for (const auto& [what, damage] : cases) {
    write_bytes(table_path_, whole);
    ASSERT_NE(open_table(), nullptr) << what;
    damage();
    EXPECT_EQ(open_table(), nullptr) << what;
  }
}

TEST_F(TableFileTest, DamagedBodyIsNeverTrusted) {
  // Every byte behind the header (block sums, slots, tails, entries,
  // padding) changed in turn: the full check finds it, and a table that
  // opens answers from the rebuilt table as soon as it reads the block.
  const std::string whole = read_bytes(table_path_);
  for (size_t at = kHeaderSize; at < whole.size(); ++at) {
    write_bytes(table_path_, whole);
    flip(static_cast<long>(at));
    EXPECT_EQ(table_file_state(table_path_, source_, dic_fd_.get()), TableFileState::kDamaged)
        << at;
    int rebuilds = 0;
    const std::unique_ptr<LookupTable> table =
        LookupTable::open(table_path_, source_, dic_fd_.get(), [&] {
          ++rebuilds;
          return std::make_unique<LookupTable>(kDic, index_);
        });
    if (!table) continue;  // damaged sums
    for (const auto& [word, part] : kAnswers) EXPECT_EQ(table->find(word), part) << at;
    EXPECT_EQ(rebuilds, 1) << at;
  }
}

TEST_F(TableFileTest, DamagedBlockIsRebuiltOnceForAllThreads) {
  // A byte of every block: every look-up finds damage.
  for (size_t at = kBodyAt; at < read_bytes(table_path_).size(); at += LookupTable::kBlockSize) {
    flip(static_cast<long>(at));
  }
  std::atomic<int> rebuilds = 0;
  const std::unique_ptr<LookupTable> table =
      LookupTable::open(table_path_, source_, dic_fd_.get(), [&] {
        ++rebuilds;
        return std::make_unique<LookupTable>(kDic, index_);
      });
  ASSERT_NE(table, nullptr);
  std::latch start(8);
  std::atomic<int> wrong = 0;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int round = 0; round < 100; ++round) {
          for (const auto& [word, part] : kAnswers) wrong += table->find(word) != part;
        }
      });
    }
  }
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(wrong, 0);
}

TEST_F(TableFileTest, ARebuildThatFailsEndsTheLookUp) {
  // No answer is made up when the dictionary cannot be read again: the
  // look-up passes the failure on, and the conversion ends with it.
  for (size_t at = kBodyAt; at < read_bytes(table_path_).size(); at += LookupTable::kBlockSize) {
    flip(static_cast<long>(at));
  }
  const std::unique_ptr<LookupTable> table =
      LookupTable::open(table_path_, source_, dic_fd_.get(), []() -> std::unique_ptr<LookupTable> {
        throw TableRebuildFailed(Status::error("cannot read", "KVT.DIC", "gone"));
      });
  ASSERT_NE(table, nullptr);
  EXPECT_THROW(table->find("apple"), TableRebuildFailed);
}

TEST(LazyTableTest, OnlyTheBlocksALookUpReadsAreChecked) {
  // Short words with short parts are answered from their slots and tails;
  // the entries' last block (the long word's part) is damaged, sums kept.
  std::vector<std::string> entries;
  for (int i = 0; i < 2000; ++i)
    entries.push_back("w" + std::to_string(i) + ":p" + std::to_string(i));
  const std::string long_word = std::string(20, 'z');
  entries.push_back(long_word + ":a part of over 16 bytes");
  const std::string dictionary = full_dictionary(entries);
  const LookupTable built(dictionary, build_index(dictionary));
  const TableFileBytes file = table_file_of(dictionary);
  ASSERT_FALSE(file.bytes.empty());
  ScratchDir dir;
  const std::string path = dir.file("KVT.TBL");
  write_bytes(path,
              with_byte_set(file.bytes, file.bytes.size() - 20, file.source, BlockSums::kKept));
  EXPECT_EQ(table_file_state(path, file.source), TableFileState::kDamaged);
  int rebuilds = 0;
  const std::unique_ptr<LookupTable> table = LookupTable::open(path, file.source, -1, [&] {
    ++rebuilds;
    return std::make_unique<LookupTable>(dictionary, build_index(dictionary));
  });
  ASSERT_NE(table, nullptr);
  const auto answers_as_built = [&] {
    for (int i = 0; i < 2000; i += 7) {
      const std::string word = "W" + std::to_string(i);
      EXPECT_EQ(table->find(word), built.find(word)) << word;
    }
  };
  answers_as_built();
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(table->find(long_word), "a part of over 16 bytes");
  EXPECT_EQ(rebuilds, 1);
  answers_as_built();  // now from the rebuilt table
  EXPECT_EQ(rebuilds, 1);
}

TEST_F(TableFileTest, DamagedBodyStaysInsideTheFile) {
  // Every byte of the slots and entries overwritten in turn, the checksums
  // made to fit: each look-up may miss, but none reads outside the mapping
  // (the sanitizer build watches) or walks for ever.
  const std::string whole = read_bytes(table_path_);
  for (size_t at = kHeaderSize; at < whole.size(); at += 3) {
    write_bytes(table_path_, with_byte_set(whole, at, source_, BlockSums::kRemade));
    const std::unique_ptr<LookupTable> table = open_table();
    ASSERT_NE(table, nullptr);
    for (const char* word : {"apple", "banana", "cherry", "internationalization"}) {
      table->find(word);
    }
  }
}

TEST(GuardedTableTest, DamagedBodyReadsNothingBehindTheFile) {
  // The last entry's part is short: a slot whose length byte is damaged
  // sends the look-up to it, and its 16-byte move to the file's end.
  const TableFileBytes file = table_file_of(full_dictionary(
      {"apple:one", "banana:two", "internationalization:a part of over 16 bytes", "zoo:z"}));
  ASSERT_FALSE(file.bytes.empty());
  size_t opened = 0;
  for (size_t at = 0; at < file.bytes.size(); ++at) {
    const GuardedBytes guarded(with_byte_set(file.bytes, at, file.source, BlockSums::kRemade));
    ASSERT_FALSE(guarded.bytes().empty());
    const std::unique_ptr<LookupTable> table = LookupTable::view_of(guarded.bytes(), file.source);
    if (!table) continue;  // a damaged header
    ++opened;
    std::string memory;
    DosWriter out(&memory);
    for (const char* word : {"apple", "banana", "internationalization", "zoo", "cherry"}) {
      const std::optional<std::string_view> part = table->find(word);
      if (part) out.write_raw_padded(table->padded(*part));
    }
    EXPECT_TRUE(out.flush()) << at;
  }
  EXPECT_GT(opened, file.bytes.size() / 2);
}

TEST(GuardedTableTest, WholeTableEndsWithItsPadding) {
  const TableFileBytes file = table_file_of(full_dictionary({"apple:one", "zoo:z"}));
  const GuardedBytes guarded(file.bytes);
  const std::unique_ptr<LookupTable> table = LookupTable::view_of(guarded.bytes(), file.source);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(file.bytes.size() % 64, 0u);
  EXPECT_EQ(table->find("Zoo"), "z");
  // Bytes off a slot's alignment are no table; nor are cut ones.
  const std::string shifted = " " + file.bytes;
  EXPECT_EQ(LookupTable::view_of(std::string_view(shifted).substr(1), file.source), nullptr);
  EXPECT_EQ(LookupTable::view_of(guarded.bytes().substr(0, file.bytes.size() - 16), file.source),
            nullptr);
}

TEST(SavedTableTest, SumsAndHeaderAreThoseOfTheBodyAsOneRun) {
  // save() writes the slots, the tails, the entries and the padding one by
  // one and sums the blocks as they go by: blocks inside one of them and
  // blocks across two (or, for a small table, all four) get the sums that
  // the body read as one run gives; a mapped table writes the same bytes.
  std::string many;
  for (int i = 0; i < 3000; ++i) many += numbered('a', i) + ":" + numbered('v', i) + "\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"one block", full_dictionary({"apple:one"})},
      {"three blocks", full_dictionary({"apple:one", "banana:two",
                                        "internationalization:a part of over 16 bytes"})},
      {"many blocks", dictionary_with(many)},
  };
  for (const auto& [name, dictionary] : cases) {
    SCOPED_TRACE(name);
    const TableFileBytes file = table_file_of(dictionary);
    ASSERT_FALSE(file.bytes.empty());
    EXPECT_EQ(file.bytes, sealed_table_file(file.bytes, file.source, BlockSums::kRemade));
    EXPECT_EQ(file.bytes.substr(file.bytes.size() - LookupTable::kPadding),
              std::string(LookupTable::kPadding, '\0'));
    const GuardedBytes guarded(file.bytes);
    const std::unique_ptr<LookupTable> mapped = LookupTable::view_of(guarded.bytes(), file.source);
    ASSERT_NE(mapped, nullptr);
    ScratchDir dir;
    ASSERT_TRUE(mapped->save(dir.file("KVT.TBL"), file.source).ok());
    EXPECT_EQ(read_bytes(dir.file("KVT.TBL")), file.bytes);
  }
}

TEST(SavedTableTest, ALargeDictionaryScannedSideBySideGivesTheSameTable) {
  // Over a megabyte the sections are scanned on many threads, a large one
  // in pieces; a recoded build (here one that changes nothing) scans them
  // one after another. The lines of every kind stand in every section:
  // entries, repeated words, words filed under another letter, retired
  // entries, lines with a CR inside, phrases and sense lines; and the tail
  // behind the index's end.
  std::string dic;
  for (char c = 'A'; c <= 'Z'; ++c) {
    dic += std::string(1, c) + "=\r\n";
    const char letter = static_cast<char>(c - 'A' + 'a');
    // One large section, which is cut into pieces.
    const int lines = c == 'B' ? 60000 : 3000;
    for (int i = 0; i < lines; ++i) {
      const std::string word = numbered(letter, c == 'B' ? i : i % 2500);
      dic += word + ":" + numbered('v', i) + "\r\n";
      if (i % 7 == 0) dic += numbered(letter == 'z' ? 'a' : letter + 1, i) + ":elsewhere\r\n";
      if (i % 11 == 0) dic += "*" + word + ":retired\r\n";
      if (i % 13 == 0) dic += word + " \rup:phrase with a CR\r\n";
      if (i % 17 == 0) dic += word + "/v:" + numbered('s', i) + "\r\n";
      if (i % 19 == 0) dic += word + " on the way:" + numbered('p', i) + "\r\n";
    }
  }
  ASSERT_GT(dic.size(), size_t{1} << 20);
  const LetterIndex index = build_index(dic);
  dic += "a1:tail\r\nzz9999:tail only\r\n";
  ScratchDir dir;
  write_bytes(dir.file("KVT.DIC"), dic);
  UniqueFd fd(::open(dir.file("KVT.DIC").c_str(), O_RDONLY));
  TableSource source;
  ASSERT_TRUE(source_of(fd.get(), index, &source));
  const Recoder unchanged("CP932", "");
  ASSERT_TRUE(unchanged.passes_through());
  ASSERT_TRUE(LookupTable(dic, index).save(dir.file("many.TBL"), source).ok());
  ASSERT_TRUE(LookupTable(dic, index, &unchanged).save(dir.file("one.TBL"), source).ok());
  EXPECT_TRUE(read_bytes(dir.file("many.TBL")) == read_bytes(dir.file("one.TBL")));
  const LookupTable table(dic, index);
  EXPECT_EQ(table.find("zz9999"), "tail only");
  EXPECT_EQ(table.find("a1"), "v1");
  EXPECT_EQ(table.find_phrase("b13 up"), "phrase with a CR");
}

// The table files that builds of dic save for the same source: on many
// threads, and, with a recoder that changes nothing, entry after entry.
std::pair<std::string, std::string> saved_tables(const std::string& dic) {
  ScratchDir dir;
  write_bytes(dir.file("KVT.DIC"), dic);
  UniqueFd fd(::open(dir.file("KVT.DIC").c_str(), O_RDONLY));
  const LetterIndex index = build_index(dic);
  TableSource source;
  if (!source_of(fd.get(), index, &source)) return {};
  const Recoder unchanged("CP932", "");
  if (!LookupTable(dic, index).save(dir.file("many.TBL"), source).ok() ||
      !LookupTable(dic, index, &unchanged).save(dir.file("one.TBL"), source).ok()) {
    return {};
  }
  return {read_bytes(dir.file("many.TBL")), read_bytes(dir.file("one.TBL"))};
}

TEST(SavedTableTest, ATableFilledOnThreadsIsTheTableFilledEntryByEntry) {
  // Dictionaries over a megabyte, whose slots the threads fill: words of
  // every length, crowded homes (many words, few letters), words repeated
  // near and far, phrases and sense lines; random words, so that the runs of
  // taken slots fall anywhere, round the table's end too.
  struct Case {
    std::string name;
    int words;
    size_t shortest, longest;  // letters of a word
    int letters;               // the first so many of the alphabet
    int repeat_every;          // a word again every so many lines (0: never)
    int phrase_every;
  };
  const std::vector<Case> cases = {
      {"short words", 160000, 1, 6, 26, 0, 0},
      {"long words, repeated", 60000, 9, 40, 26, 3, 0},
      {"words of every length with phrases", 80000, 1, 24, 26, 7, 5},
      {"two letters only, each word many times", 100000, 4, 12, 2, 0, 11},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    std::map<char, std::vector<std::string>> sections;
    std::vector<std::string> said;
    for (int i = 0; i < c.words; ++i) {
      std::string word;
      if (c.repeat_every != 0 && !said.empty() && i % c.repeat_every == 0) {
        word = said[random() % said.size()];
      } else {
        const size_t length = c.shortest + random() % (c.longest - c.shortest + 1);
        for (size_t n = 0; n < length; ++n) word += static_cast<char>('a' + random() % c.letters);
        said.push_back(word);
      }
      std::string line = word + ":" + numbered('j', i) + (i % 4 == 0 ? "の長めの訳語です" : "");
      if (c.phrase_every != 0 && i % c.phrase_every == 0) line = word + " up:" + numbered('p', i);
      if (i % 9 == 0) line = word + "/v:" + numbered('s', i);
      sections[word[0]].push_back(line);
    }
    std::string dic;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      dic += std::string(1, letter) + "=\r\n";
      for (const std::string& line : sections[static_cast<char>(letter - 'A' + 'a')]) {
        dic += line + "\r\n";
      }
    }
    ASSERT_GT(dic.size(), size_t{1} << 20) << c.name;
    const auto [on_threads, one_by_one] = saved_tables(dic);
    ASSERT_FALSE(on_threads.empty()) << c.name;
    EXPECT_TRUE(on_threads == one_by_one) << c.name;
  }
}

TEST_F(TableFileTest, RacilyCleanTableIsTakenOnlyOnTheBytesItWasBuiltFrom) {
  // The dictionary was written just now, as the table was built.
  ASSERT_TRUE(racily_clean(source_, source_.read_ns));
  EXPECT_NE(open_table(), nullptr);
  EXPECT_EQ(LookupTable::open(table_path_, source_), nullptr);  // no dictionary to compare
  std::string other = kDic;
  other[other.find("one")] = 'O';
  TempFile changed(other);
  EXPECT_EQ(LookupTable::open(table_path_, source_, changed.fd()), nullptr);
  EXPECT_EQ(table_file_state(table_path_, source_, changed.fd()), TableFileState::kStale);
  EXPECT_EQ(table_file_state(table_path_, source_, dic_fd_.get()), TableFileState::kCurrent);
}

TEST_F(TableFileTest, TableFileThatIsNoRegularFileIsRefusedUnread) {
  ::unlink(table_path_.c_str());
  ASSERT_EQ(::mkfifo(table_path_.c_str(), 0600), 0);  // opened without O_NONBLOCK, it would hang
  EXPECT_EQ(open_table(), nullptr);
  EXPECT_EQ(table_file_state(table_path_, source_), TableFileState::kDamaged);
}

TEST(RacilyCleanTest, TimesThatDoNotLieClearlyBeforeTheReading) {
  constexpr int64_t kSecond = 1'000'000'000, kMilli = 1'000'000;
  struct Case {
    const char* what;
    int64_t mtime_ns, ctime_ns, read_ns;
    bool racy;
  };
  const int64_t t = 1'700'000'000 * kSecond;
  const Case cases[] = {
      {"whole seconds, read in the same second", t, t, t + 900 * kMilli, true},
      {"whole seconds, read in the next", t, t, t + 1500 * kMilli, true},  // a 2-second clock
      {"whole seconds, read 3 s later", t, t, t + 3 * kSecond, false},
      {"whole seconds, the later time counts", t - 10 * kSecond, t, t + kSecond, true},
      {"nanoseconds, read at once", t + 1, t + 1, t + 1, true},
      {"nanoseconds, read a second later", t + 1, t + 1, t + kSecond, false},
      {"nanoseconds, read before them", t + 1, t + 1, t - kSecond, true},
  };
  for (const Case& c : cases) {
    TableSource source;
    source.mtime_ns = c.mtime_ns;
    source.ctime_ns = c.ctime_ns;
    EXPECT_EQ(racily_clean(source, c.read_ns), c.racy) << c.what;
  }
}

std::unique_ptr<LookupTable> load(const std::string& dic, const std::string& table) {
  UniqueFd fd(::open(dic.c_str(), O_RDONLY));
  std::unique_ptr<LookupTable> out;
  EXPECT_TRUE(load_table(fd.get(), dic, build_index(read_bytes(dic)), table, &out).ok());
  return out;
}

TEST(LoadTableTest, StaleOrMissingTableIsBuiltAgainFromTheDictionary) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC"), table = dir.file("KVT.TBL");
  write_bytes(dic, full_dictionary({"apple:one"}));
  EXPECT_EQ(load(dic, table)->find("apple"), "one");
  const std::string first = read_bytes(table);
  EXPECT_FALSE(first.empty());
  // The same size, another answer: the times tell.
  write_bytes(dic, full_dictionary({"apple:two"}));
  EXPECT_EQ(load(dic, table)->find("apple"), "two");
  EXPECT_NE(read_bytes(table), first);
  ::unlink(table.c_str());
  EXPECT_EQ(load(dic, table)->find("apple"), "two");
  EXPECT_FALSE(read_bytes(table).empty());
}

TEST(LoadTableTest, DamagedTableIsRebuiltFromTheDictionaryAndWritten) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC"), table = dir.file("KVT.TBL");
  const std::string dictionary = full_dictionary({"apple:one", "banana:two"});
  write_bytes(dic, dictionary);
  load(dic, table);
  std::string bytes = read_bytes(table);
  // A byte of every block of the body (behind a header and one unit of
  // sums), so that any look-up finds damage; the header and sums still fit.
  for (size_t at = 384 + 64; at < bytes.size(); at += LookupTable::kBlockSize) bytes[at] ^= 1;
  write_bytes(table, bytes);
  const std::unique_ptr<LookupTable> mapped = load(dic, table);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->find("banana"), "two");
  EXPECT_EQ(mapped->find("apple"), "one");
  UniqueFd fd(::open(dic.c_str(), O_RDONLY));
  TableSource source;
  ASSERT_TRUE(source_of(fd.get(), build_index(dictionary), &source));
  EXPECT_EQ(table_file_state(table, source, fd.get()), TableFileState::kCurrent);
}

TEST(LoadTableTest, RefreshReplacesDamageWhereNoLookUpHasGone) {
  // kvtidx and kvtimport check every block, not only those a look-up reads.
  ScratchDir dir;
  ScopedEnv kvt("KVT", dir.path() + "/");
  const std::string dictionary = full_dictionary({"apple:one", "banana:two"});
  write_bytes(dir.file("KVT.DIC"), dictionary);
  write_bytes(dir.file("KVT.IDX"), format_index(build_index(dictionary)));
  ASSERT_TRUE(refresh_table_file().ok());
  std::string bytes = read_bytes(dir.file("KVT.TBL"));
  bytes[bytes.size() - 1] ^= 1;  // the padding behind the entries, which no look-up reads
  write_bytes(dir.file("KVT.TBL"), bytes);
  ASSERT_TRUE(refresh_table_file().ok());
  UniqueFd fd(::open(dir.file("KVT.DIC").c_str(), O_RDONLY));
  TableSource source;
  ASSERT_TRUE(source_of(fd.get(), build_index(dictionary), &source));
  EXPECT_EQ(table_file_state(dir.file("KVT.TBL"), source, fd.get()), TableFileState::kCurrent);
}

TEST(LoadTableTest, TableOfADictionaryChangedJustNowIsKeptAndWrittenAgainLater) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC"), table = dir.file("KVT.TBL");
  write_bytes(dic, full_dictionary({"apple:one"}));
  EXPECT_EQ(load(dic, table)->find("apple"), "one");  // built and written
  const std::unique_ptr<LookupTable> mapped = load(dic, table);
  ASSERT_TRUE(racily_clean(mapped->built_from(), mapped->built_from().read_ns));
  EXPECT_EQ(mapped->find("apple"), "one");
  // Once the dictionary's times lie clearly in the past, the table is
  // written again as one that needs no look at the dictionary.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  load(dic, table);
  const std::unique_ptr<LookupTable> later = load(dic, table);
  EXPECT_FALSE(racily_clean(later->built_from(), later->built_from().read_ns));
  EXPECT_EQ(later->find("apple"), "one");
}

// A file system of whole-second times, loop-mounted from an image in a
// scratch folder; unmounted whatever happens. Only root can make one.
class WholeSecondFileSystem {
 public:
  WholeSecondFileSystem() {
    const std::string image = dir_.file("ext2.img");
    if (::geteuid() != 0 || ::mkdir(mount_.c_str(), 0700) != 0) return;
    const std::string make = "truncate -s 8M " + image + " && mkfs.ext2 -q -I 128 -F " + image +
                             " >/dev/null 2>&1 && mount -o loop " + image + " " + mount_ +
                             " 2>/dev/null";
    mounted_ = std::system(make.c_str()) == 0;
  }
  ~WholeSecondFileSystem() {
    if (mounted_) std::system(("umount " + mount_).c_str());
  }
  bool mounted() const { return mounted_; }
  std::string file(std::string_view name) const { return mount_ + "/" + std::string(name); }

 private:
  ScratchDir dir_;
  std::string mount_ = dir_.file("mnt");
  bool mounted_ = false;
};

TEST(LoadTableTest, SameSizeEditInTheSecondTheTableWasBuiltIsSeen) {
  const WholeSecondFileSystem fs;
  if (!fs.mounted()) GTEST_SKIP() << "needs root and a loop-mounted ext2 image (mkfs.ext2 -I 128)";
  const std::string dic = fs.file("KVT.DIC"), table = fs.file("KVT.TBL");
  // Everything happens within one second, from a little after its start.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::this_thread::sleep_for(std::chrono::seconds(1) - (now % std::chrono::seconds(1)) +
                              std::chrono::milliseconds(20));
  write_bytes(dic, full_dictionary({"apple:one"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // as old as the settle rule asked
  EXPECT_EQ(load(dic, table)->find("apple"), "one");
  ASSERT_FALSE(read_bytes(table).empty());
  write_bytes(dic, full_dictionary({"apple:two"}));  // in place: the same inode
  EXPECT_EQ(load(dic, table)->find("apple"), "two");
}

TEST(LoadTableTest, PhrasesSurviveTheTableFile) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC"), table = dir.file("KVT.TBL");
  write_bytes(dic, full_dictionary({"give up:one", "give:two", "in order to:three"}));
  load(dic, table);
  const std::unique_ptr<LookupTable> mapped = load(dic, table);
  EXPECT_EQ(mapped->find_phrase("give up"), "one");
  EXPECT_EQ(mapped->find("give"), "two");
  EXPECT_TRUE(mapped->phrase_goes_on("in order "));
  EXPECT_EQ(mapped->find_phrase("in order"), std::nullopt);
  // The marks are bits, which the recoding leaves as they are.
  const std::unique_ptr<LookupTable> recoded = mapped->recoded(Recoder("SHIFT_JIS", "UTF-8"));
  EXPECT_EQ(recoded->find_phrase("in order to"), "three");
  EXPECT_EQ(recoded->phrase_marks("in order "), mapped->phrase_marks("in order "));
}

}  // namespace
}  // namespace kvt
