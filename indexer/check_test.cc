#include "indexer/check.h"

#include <gtest/gtest.h>

#include "common/testing.h"

namespace kvt {
namespace {

IndexState fresh(std::string_view raw) { return {IndexRead::kOk, build_index(raw), ""}; }

// Whether the report holds a finding of kind on line (0: any line) whose
// text holds words.
bool has(const CheckReport& r, Finding::Kind kind, size_t line, std::string_view words = "") {
  for (const Finding& f : r.findings) {
    if (f.kind == kind && (line == 0 || f.line == line) &&
        f.text.find(words) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(CheckTest, ACleanDictionaryWithTailAndRetiredLines) {
  const std::string indexed =
      full_dictionary({"apple:x", "apple/v:z", "apple/*:x", "#pple:old", "bee:y"});
  const CheckReport r = check_dictionary(indexed + "cat:z\r\n", fresh(indexed));
  EXPECT_TRUE(r.findings.empty()) << r.findings[0].text;
  EXPECT_EQ(r.entries, 3u);
  EXPECT_EQ(r.tail_entries, 1u);
  EXPECT_EQ(r.retired, 1u);
}

TEST(CheckTest, FindsWhatMakesAReaderMissAnEntry) {
  // Line numbers: A= 1, apple 2, bee 3, apple 4, C= 5, Apple 6, long 7, bad 8, xC= 9, B= 10,
  // bat 11.
  const std::string raw =
      dos_dictionary({"A=", "apple:1", "bee:2", "apple:3", "C=", "Apple:4",
                      "c" + std::string(80, 'x') + ":5", "cad:\x82\x20", "xC=", "B=", "bat:x:y"});
  const CheckReport r = check_dictionary(raw, fresh(raw));
  const struct {
    Finding::Kind kind;
    size_t line;
    const char* words;
  } expected[] = {
      {Finding::kOutsideSection, 3, "\"bee\""},  {Finding::kShadowed, 4, "line 2"},
      {Finding::kNeverLookedUp, 6, "\"Apple\""}, {Finding::kTooLong, 7, "83 bytes"},
      {Finding::kNotShiftJis, 8, "0x82"},        {Finding::kHeaderOutOfPlace, 9, "\"xC=\""},
      {Finding::kRepeatedHeader, 9, "line 5"},   {Finding::kHeaderOutOfOrder, 10, "after C="},
      {Finding::kMissingHeader, 0, "D="},        {Finding::kSecondColon, 11, "second colon"},
  };
  for (const auto& e : expected) EXPECT_TRUE(has(r, e.kind, e.line, e.words)) << e.words;
  EXPECT_FALSE(has(r, Finding::kIndex, 0));
}

TEST(CheckTest, PhraseEntriesAreEntries) {
  // Line numbers: A= 1, as well as 2, B= 3, give up 4, as well as 5, by  the 6, C= 7 ...
  const std::string raw = dos_dictionary(
      {"A=", "as well as:1", "B=", "give up:2", "as well as:3", "by  the:4", "C=", "D=",
       "E=", "F=",           "G=", "H=",        "I=",           "J=",        "K=", "L=",
       "M=", "N=",           "O=", "P=",        "Q=",           "R=",        "S=", "T=",
       "U=", "V=",           "W=", "X=",        "Y=",           "Z="});
  const CheckReport r = check_dictionary(raw, fresh(raw));
  EXPECT_EQ(r.entries, 3u);
  EXPECT_TRUE(has(r, Finding::kOutsideSection, 4, "\"give up\""));
  EXPECT_TRUE(has(r, Finding::kOutsideSection, 5, "\"as well as\""));
  EXPECT_TRUE(has(r, Finding::kNeverLookedUp, 6, "\"by  the\""));
  EXPECT_EQ(r.findings.size(), 3u);
}

TEST(CheckTest, TheIndexAgainstTheDictionary) {
  const std::string raw = full_dictionary({"apple:1", "bee:2"});
  IndexState stale = fresh(raw);
  stale.index[1] -= 2;
  IndexState too_long = fresh(raw);
  too_long.index[kLetters] += 1;
  IndexState a_off_by_one = fresh(raw);
  a_off_by_one.index[0] += 1;
  IndexState end_off_by_one = fresh(raw);
  end_off_by_one.index[kLetters] -= 1;
  const struct {
    const char* name;
    IndexState index;
    const char* words;
  } cases[] = {
      {"missing", {IndexRead::kMissing, {}, "No such file or directory"}, "(No such file"},
      {"malformed", {IndexRead::kMalformed, {}, ""}, "27 numbers"},
      {"too long to read", {IndexRead::kMalformed, {}, "70000 bytes, more than"}, "70000 bytes"},
      {"a section moved", stale, "section of B="},
      {"the recorded end behind the end", too_long, "bytes"},
      {"27 zeros", {IndexRead::kOk, {}, ""}, "the header A= on line 1 stands behind"},
      {"slot of A= off by one", a_off_by_one, "section of A="},
      {"recorded end off by one", end_off_by_one, "section of Z="},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(has(check_dictionary(raw, c.index), Finding::kIndex, 0, c.words)) << c.name;
  }
  EXPECT_FALSE(has(check_dictionary(raw, fresh(raw)), Finding::kIndex, 0)) << "a right one";
  // Zeros are the index of an empty dictionary, which the viewer appended to.
  EXPECT_FALSE(has(check_dictionary("ant:x\r\n", {IndexRead::kOk, {}, ""}), Finding::kIndex, 0));
  // The index of a dictionary without Z=, with an entry appended: not stale.
  std::string no_z = full_dictionary({});
  no_z.erase(no_z.find("Z=\r\n"));
  EXPECT_FALSE(has(check_dictionary(no_z + "zoo:y\r\n", fresh(no_z)), Finding::kIndex, 0));
  // A tail entry shadowed by its section's entry; bytes behind a Ctrl-Z.
  const CheckReport r = check_dictionary(raw +
                                             "bee:3\r\n\x1a"
                                             "x",
                                         fresh(raw));
  EXPECT_TRUE(has(r, Finding::kShadowed, 29, "line 4"));
  EXPECT_TRUE(has(r, Finding::kBehindCtrlZ, 0));
}

TEST(CheckTest, PlainRunsWarnAboutHeadersAndEntriesTheIndexHides) {
  const std::vector<Finding> w = index_warnings(dos_dictionary({"A=", "C=", "Apple:x", "C="}));
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].kind, Finding::kRepeatedHeader);
  EXPECT_NE(w[1].text.find("B= D= E="), std::string::npos) << w[1].text;
  EXPECT_TRUE(index_warnings(full_dictionary({"Apple:x"})).empty());
  // An entry the viewer appended, which the new index puts inside Z's section.
  const std::vector<Finding> tail = index_warnings(full_dictionary({}) + "cat:x\r\nzoo:y\r\n");
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_NE(tail[0].text.find("1 entry stands outside its letter's section (line 27)"),
            std::string::npos)
      << tail[0].text;
}

}  // namespace
}  // namespace kvt
