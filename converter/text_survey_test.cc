#include "converter/text_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dos_text.h"
#include "common/testing.h"

namespace kvt {
namespace {

// Texts whose figures depend on bytes that a cut between ranges separates:
// a CR before the first newline, a last line without its newline, CRs at
// the end, a Ctrl-Z, UTF-8 sequences whole, cut, invalid or in a long run
// without an ASCII byte, and Shift-JIS.
const std::vector<std::string> kTexts = {
    "",
    "one line without its newline",
    "two\nlines\n",
    "CR LF\r\nlines\r\n",
    "\n\r\nfirst line end bare",
    "first line end CR LF\r\n\nthen bare\n",
    "a line ending in CRs\r\r\r",
    "\r\r\r",
    "\r\n",
    "ends at\nCtrl-Z\x1a behind\nit\n",
    "\x1a\nnothing before Ctrl-Z\n",
    "CR before Ctrl-Z\r\x1a\n",
    "line\n\r\r\x1a"  // NOLINT(bugprone-suspicious-missing-comma): ends the \x1a escape
    "end",
    "caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9\n",
    "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a\xe3\x81\x82\xe3\x81\x84",
    "a sequence cut at the end \xe3\x81",
    "a sequence cut by Ctrl-Z \xe3\x81\x1a\x82 behind",
    "invalid after Ctrl-Z caf\xc3\xa9\x1a\xff",
    "valid, then far behind invalid caf\xc3\xa9 and so on and so on \xff\n",
    "a lead byte before ASCII \xe3"
    "abc\n",
    "overlong \xc0\x80\n",
    "Shift-JIS \x82\xa0\x82\xa2\n\x82\xa4",
    std::string(40, '\x82'),
};

void expect_same(const TextSurvey& a, const TextSurvey& b, const std::string& what) {
  EXPECT_EQ(a.lines, b.lines) << what;
  EXPECT_EQ(a.utf8, b.utf8) << what;
  EXPECT_EQ(a.eight_bit, b.eight_bit) << what;
  EXPECT_EQ(a.crlf, b.crlf) << what;
  EXPECT_EQ(a.bytes, b.bytes) << what;
}

TextSurvey serial(const std::string& text, bool detect_utf8) {
  TempFile file(text);
  TextSurvey survey;
  std::string err;
  EXPECT_TRUE(survey_text(file.fd(), detect_utf8, &survey, &err)) << err;
  return survey;
}

TEST(TextSurveyTest, RangesOfAnySizeOnAnyThreadsGiveTheSerialSurvey) {
  for (const std::string& text : kTexts) {
    TempFile file(text);
    for (bool detect_utf8 : {false, true}) {
      const TextSurvey expected = serial(text, detect_utf8);
      for (size_t threads : {2, 3, 8}) {
        ThreadPool pool(threads);
        for (size_t range : {1, 2, 3, 5, 16, 1 << 20}) {
          const std::string what = testing::PrintToString(text) + " utf8 " +
                                   std::to_string(detect_utf8) + " threads " +
                                   std::to_string(threads) + " range " + std::to_string(range);
          expect_same(survey_bytes(text, detect_utf8, &pool, range), expected, "memory " + what);
          TextSurvey read;
          std::string err;
          ASSERT_TRUE(survey_file(file.fd(), detect_utf8, &pool, &read, &err, range, 0)) << err;
          expect_same(read, expected, "file " + what);
        }
      }
    }
  }
}

TEST(TextSurveyTest, RangeReadInBlocksGivesTheSerialSurvey) {
  // A range is read a block at a time: what the bytes on both sides of a
  // block's end tell together, in a range that spans several blocks.
  const std::string ascii(kBlockSize - 1, 'a');
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"CR, then the first newline in the next block", ascii + "\r\nnext\n"},
      {"the first newline bare at the next block's start", ascii + "b\nnext\r\n"},
      {"UTF-8 sequence cut by the block's end", ascii + "\xc3\xa9 caf\xc3\xa9\n"},
      {"sequence cut, then ASCII only", ascii.substr(1) + "\xe3\x81\x82" + ascii},
      {"invalid byte in a later block only", ascii + ascii + "\xff\n"},
      {"Ctrl-Z at the next block's start", ascii + "b\x1a\xff\n"},
      {"CRs to the end of the next block", ascii + "b" + std::string(kBlockSize, '\r')},
      {"last line without its newline", "first\n" + ascii + ascii + "last"},
  };
  for (const auto& c : cases) {
    TempFile file(c.text);
    ThreadPool pool(2);
    for (bool detect_utf8 : {false, true}) {
      const TextSurvey expected = serial(c.text, detect_utf8);
      TextSurvey read;
      std::string err;
      ASSERT_TRUE(survey_file(file.fd(), detect_utf8, &pool, &read, &err, 1 << 20, 0)) << err;
      expect_same(read, expected, c.name);
    }
  }
}

TEST(TextSurveyTest, FindsTheTextsWhoseEncodingIsInDoubt) {
  const struct {
    std::string text;
    bool eight_bit;
  } cases[] = {
      {"plain ASCII\n", false},
      {"caf\xc3\xa9\n", false},
      {"\x93Nothing\x94\n", true},
      {"Shift-JIS \x82\xa0\n", true},
      {"valid UTF-8 first caf\xc3\xa9, then \xe9\n", true},
      {"behind Ctrl-Z only\x1a\xe9", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serial(c.text, true).eight_bit, c.eight_bit) << c.text;
    EXPECT_FALSE(serial(c.text, false).eight_bit) << c.text;
  }
}

TEST(TextSurveyTest, LargeFileSurveyedOnThreadsAsSerially) {
  // Ranges of a mapped file whose cuts fall amid UTF-8 sequences, CR LF
  // pairs and a last line without its newline.
  std::string text;
  while (text.size() < kParallelSurveyBytes + kSurveyRangeBytes) {
    text += "r\xc3\xa9sum\xc3\xa9 \xe3\x81\x82\xe3\x81\x84 line\r\n";
  }
  text += "last";
  for (const std::string& tail : {std::string(), std::string("\xff"), std::string("\x1a\xff")}) {
    TempFile file(text + tail);
    TextSurvey survey;
    std::string err;
    ThreadPool pool(4);
    ASSERT_TRUE(survey_file(file.fd(), true, &pool, &survey, &err)) << err;
    expect_same(survey, serial(text + tail, true), "tail " + testing::PrintToString(tail));
  }
}

}  // namespace
}  // namespace kvt
