#include "common/letter_index.h"

#include <gtest/gtest.h>

#include <string>

#include "common/dictionary.h"

namespace kvt {
namespace {

std::string all_headers(std::string_view first_entries = "") {
  std::string raw;
  for (char c = 'A'; c <= 'Z'; ++c) {
    raw += c;
    raw += "=\r\n";
    if (c == 'A') raw += first_entries;
  }
  return raw;
}

TEST(LetterIndexTest, WorkedExample) {
  LetterIndex index = build_index("A=\r\napple:\x82\xe8\x82\xf1\x82\xb2\r\nB=\r\n");
  EXPECT_EQ(index[0], 4u);
  EXPECT_EQ(index[1], 22u);
  EXPECT_EQ(index[26], 22u);
}

TEST(LetterIndexTest, HeadersOnly) {
  LetterIndex index = build_index(all_headers());
  for (int k = 0; k < kLetters; ++k) EXPECT_EQ(index[k], 4u * (k + 1)) << k;
  EXPECT_EQ(index[25], index[26]);
}

TEST(LetterIndexTest, RecogniserRules) {
  // A header is recognised by its last two characters before the line end.
  EXPECT_EQ(build_index("xxB=\n")[1], 5u);
  // A blank behind '=', a lower-case letter, or no line end: no header.
  LetterIndex none = build_index("A= \nb=\nC=");
  EXPECT_EQ(none[0], none[26]);
  EXPECT_EQ(none[2], none[26]);
  // The later of two headers wins; a header behind a Ctrl-Z is never seen.
  LetterIndex twice = build_index(
      "A=\nA=\n\x1a"
      "B=\n");
  EXPECT_EQ(twice[0], 6u);
  EXPECT_EQ(twice[1], 10u);  // the file's length, Ctrl-Z and all
  EXPECT_EQ(build_index("")[26], 0u);
}

TEST(LetterIndexTest, HeaderLetter) {
  const std::pair<const char*, int> cases[] = {
      {"A=", 0},
      {"Z=\r", 25},
      {"xxB=", 1},
      {"hello:\x83"
       "A=",
       0},
      {"C\r=", 2},
      {"A= ", -1},
      {"b=", -1},
      {"=", -1},
      {"", -1},
      {"apple:x", -1},
  };
  for (const auto& [line, letter] : cases) EXPECT_EQ(header_letter(line), letter) << line;
}

TEST(LetterIndexTest, MissingLetterTakesTheNextPresentOne) {
  LetterIndex index = build_index("A=\r\nC=\r\nx:y\r\n");
  EXPECT_EQ(index[0], 4u);
  EXPECT_EQ(index[1], 8u);  // B takes C's value
  EXPECT_EQ(index[2], 8u);
  EXPECT_EQ(index[3], 13u);  // D..Z take slot 26
  EXPECT_EQ(index[25], 13u);
}

TEST(LetterIndexTest, FormatAndParseRoundTrip) {
  LetterIndex index = build_index(all_headers("a:b\r\n"));
  std::string text = format_index(index);
  EXPECT_EQ(text.substr(0, 5), "4 13 ");
  EXPECT_EQ(text.back(), ' ');
  LetterIndex parsed;
  ASSERT_TRUE(parse_index(text, &parsed));
  EXPECT_EQ(parsed, index);
}

TEST(LetterIndexTest, ParseRejectsMalformed) {
  std::string ok;
  for (int i = 0; i < 27; ++i) ok += std::to_string(i) + " ";
  LetterIndex index;
  EXPECT_TRUE(parse_index(ok, &index));
  EXPECT_TRUE(parse_index("\r\n" + ok +
                              "\x1a"
                              "junk",
                          &index));
  EXPECT_TRUE(parse_index(ok.substr(0, ok.size() - 1), &index));   // no blank behind the last
  EXPECT_FALSE(parse_index(ok.substr(0, ok.size() - 4), &index));  // 26 numbers
  EXPECT_FALSE(parse_index("", &index));
  EXPECT_FALSE(parse_index("-1 " + ok, &index));
  EXPECT_FALSE(parse_index("4294967296 " + ok, &index));
  EXPECT_FALSE(parse_index("12x " + ok, &index));
  EXPECT_FALSE(parse_index(ok + "99 ", &index));  // 28 numbers
  EXPECT_FALSE(parse_index(ok + " junk", &index));
  EXPECT_TRUE(parse_index("4294967295 " + ok.substr(2), &index));
  EXPECT_EQ(index[0], 4294967295u);
  ASSERT_TRUE(parse_index("1\r2 " + ok.substr(2), &index));  // a CR inside a number is dropped
  EXPECT_EQ(index[0], 12u);
}

}  // namespace
}  // namespace kvt
