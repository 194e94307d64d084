#include "importer/dictd_reader.h"

#include <gtest/gtest.h>

#include "importer/test_files.h"

namespace kvt {
namespace {

TEST(DecodeDictdNumber, ReadsDigitsMostSignificantFirst) {
  struct Case {
    std::string_view digits;
    uint64_t value;
  };
  for (const Case& c : {Case{"A", 0}, Case{"B", 1}, Case{"a", 26}, Case{"0", 52}, Case{"+", 62},
                        Case{"/", 63}, Case{"BA", 64}, Case{"MJ1+", 3186046}}) {
    uint64_t value = 99;
    EXPECT_TRUE(decode_dictd_number(c.digits, &value)) << c.digits;
    EXPECT_EQ(value, c.value) << c.digits;
  }
}

TEST(DecodeDictdNumber, RefusesWhatIsNoNumber) {
  uint64_t value = 0;
  for (std::string_view digits : {"", "A-B", "12 ", "=", "///////////"}) {
    EXPECT_FALSE(decode_dictd_number(digits, &value)) << digits;
  }
  EXPECT_TRUE(decode_dictd_number("P//////////", &value));  // 64 bits exactly
}

class DictdDatabaseTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  std::vector<FixtureEntry> entries_ = {
      {"00databaseinfo", "about this database\n"},
      {"book", "book /bʊk/ <n>\n本\ncollection of sheets\n"},
      {"run", "run /rʌn/ <v>\n走る\nto move quickly\n"},
  };
};

TEST_F(DictdDatabaseTest, ReadsGzippedAndPlainBodies) {
  for (bool gzip : {true, false}) {
    std::string index = write_dictd(dir_.file(gzip ? "z" : "p"), entries_, gzip);
    DictdDatabase db;
    std::string err;
    ASSERT_TRUE(db.open(index, &err)) << err;
    ASSERT_EQ(db.entries().size(), entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      EXPECT_EQ(db.entries()[i].headword, entries_[i].headword);
      EXPECT_EQ(db.body(db.entries()[i]), entries_[i].body);
    }
  }
}

TEST_F(DictdDatabaseTest, ReadsEveryMemberOfAConcatenatedGzipFile) {
  std::string index = write_dictd(dir_.file("m"), entries_);
  std::string bodies;
  for (const FixtureEntry& e : entries_) bodies += e.body;
  // dictzip and gzip may split the data into several members.
  write_gzip(dir_.file("a.gz"), bodies.substr(0, 10));
  write_gzip(dir_.file("b.gz"), bodies.substr(10));
  write_bytes(dir_.file("m.dict.dz"),
              read_bytes(dir_.file("a.gz")) + read_bytes(dir_.file("b.gz")));
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(index, &err)) << err;
  EXPECT_EQ(db.body(db.entries()[2]), entries_[2].body);
}

TEST_F(DictdDatabaseTest, ToleratesCrLfIndexLinesAndExtraFields) {
  write_bytes(dir_.file("x.dict"), "abcdef");
  write_bytes(dir_.file("x.index"), "ab\tA\tC\tAB\r\n\ncd\tC\tD\r\n");
  DictdDatabase db;
  std::string err;
  ASSERT_TRUE(db.open(dir_.file("x.index"), &err)) << err;
  ASSERT_EQ(db.entries().size(), 2u);
  EXPECT_EQ(db.body(db.entries()[0]), "ab");
  EXPECT_EQ(db.body(db.entries()[1]), "cde");
}

TEST_F(DictdDatabaseTest, ReportsMalformedOrMissingParts) {
  struct Case {
    std::string_view index;  // "" writes no index file
    std::string_view body;   // "" writes no body file
    std::string_view message;
  };
  const Case cases[] = {
      {"", "abc", "No such file"},
      {"ab\tA\tC\n", "", "neither"},
      {"ab\tA\tC\nno tabs here\n", "abc", "y.index:2: not \"headword TAB offset TAB length\""},
      {"ab\tA\tC\n\tA\tB\n", "abc", "y.index:2:"},
      {"ab\tA!\tC\n", "abc", "y.index:1: offset or length is not a dictd number"},
      {"ab\tB\tD\n", "abc", "y.index:1: entry lies beyond the end"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_.file("y.index"));
    std::filesystem::remove(dir_.file("y.dict"));
    if (!c.index.empty()) write_bytes(dir_.file("y.index"), c.index);
    if (!c.body.empty()) write_bytes(dir_.file("y.dict"), c.body);
    DictdDatabase db;
    std::string err;
    EXPECT_FALSE(db.open(dir_.file("y.index"), &err)) << c.index;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(DictdDatabaseTest, ReportsCorruptAndTruncatedGzipData) {
  std::string index = write_dictd(dir_.file("t"), entries_);
  std::string gz = read_bytes(dir_.file("t.dict.dz"));
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {gz.substr(0, gz.size() / 2), "t.dict.dz: "},
      {gz.substr(0, 12) + std::string(40, 'x'), "t.dict.dz: "},
      // Plain bodies under the compressed name are never read raw.
      {"book\nHON\n", "t.dict.dz: not a gzip file"},
  };
  for (const auto& c : cases) {
    write_bytes(dir_.file("t.dict.dz"), c.bytes);
    DictdDatabase db;
    std::string err;
    EXPECT_FALSE(db.open(index, &err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(DictdDatabaseTest, RefusesANameWithoutIndexEnding) {
  DictdDatabase db;
  std::string err;
  EXPECT_FALSE(db.open(dir_.file("words.txt"), &err));
  EXPECT_NE(err.find("must end in .index"), std::string::npos) << err;
}

TEST(DictdMeta, KnowsTheDatabaseRecords) {
  EXPECT_TRUE(is_dictd_meta_headword("00databaseinfo"));
  EXPECT_TRUE(is_dictd_meta_headword("00-database-url"));
  EXPECT_FALSE(is_dictd_meta_headword("00"));
  EXPECT_FALSE(is_dictd_meta_headword("database"));
}

}  // namespace
}  // namespace kvt
