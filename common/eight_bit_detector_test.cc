#include "common/eight_bit_detector.h"

#include <gtest/gtest.h>

#include <string>

#include "common/sjis.h"

namespace kvt {
namespace {

// text (UTF-8) in the encoding named.
std::string in_encoding(const std::string& text, const char* encoding) {
  const Recoder to(std::string("UTF-8"), encoding);
  EXPECT_TRUE(to.ok()) << encoding;
  bool exact = false;
  std::string out = to.convert(text, "", &exact);
  EXPECT_TRUE(exact) << encoding << ": " << text;
  return out;
}

TEST(EightBitDetectorTest, NamesTheEncodingOfRealLookingTexts) {
  const struct {
    const char* name;
    std::string text;  // UTF-8
    const char* written_in;
    EightBitVerdict read_as;
  } cases[] = {
      {"curly quotes",
       "\xe2\x80\x9cNothing is lost,\xe2\x80\x9d she said.\n",
       "WINDOWS-1252",
       {"WINDOWS-1252"}},
      {"accented names",
       "Rapha\xc3\xabl and Zo\xc3\xab met Chlo\xc3\xa9 in Besan\xc3\xa7on, where "
       "Fran\xc3\xa7ois left his r\xc3\xa9sum\xc3\xa9.\n",
       "WINDOWS-1252",
       {"WINDOWS-1252"}},
      {"Latin-1 pairs that read as Shift-JIS",
       "The na\xc3\xafve caf\xc3\xa9 owner.\n",
       "ISO-8859-1",
       {"WINDOWS-1252"}},
      {"one odd byte in ASCII",
       "It lies 50\xc2\xb0 north of the river.\n",
       "WINDOWS-1252",
       {"WINDOWS-1252"}},
      {"a short Western paragraph",
       "\xe2\x80\x9cWell,\xe2\x80\x9d said Ren\xc3\xa9\xe2\x80\x94"
       "and that was all.\n",
       "WINDOWS-1252",
       {"WINDOWS-1252"}},
      {"Cyrillic",
       "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xba\xd0\xb0\xd0\xba "
       "\xd0\xb4\xd0\xb5\xd0\xbb\xd0\xb0? \xd0\xad\xd1\x82\xd0\xbe "
       "\xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 "
       "\xd1\x82\xd0\xb5\xd0\xba\xd1\x81\xd1\x82.\n",
       "WINDOWS-1251",
       {"WINDOWS-1251"}},
      {"Japanese",
       "\xe3\x81\x93\xe3\x82\x8c\xe3\x81\xaf\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n",
       "CP932",
       {"SHIFT_JIS"}},
      {"half-width katakana",
       "\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3 \xef\xbe\x83\xef\xbd\xbd\xef\xbe\x84 test\n",
       "CP932",
       {"SHIFT_JIS"}},
      {"English with a Japanese word",
       "The word \xe6\x97\xa5\xe6\x9c\xac means Japan.\n",
       "CP932",
       {"SHIFT_JIS"}},
  };
  for (const auto& c : cases) {
    const std::string bytes = in_encoding(c.text, c.written_in);
    // Every cut into two pieces gives the same verdict.
    for (size_t cut = 0; cut <= bytes.size(); cut += 7) {
      EightBitDetector d;
      d.feed(std::string_view(bytes).substr(0, cut));
      d.feed(std::string_view(bytes).substr(cut));
      EXPECT_EQ(d.finish().encoding, c.read_as.encoding) << c.name << " cut at " << cut;
    }
  }
}

TEST(EightBitDetectorTest, AShiftJisTextWithBadPairsNamesItsFirstSuchLine) {
  // Japanese lines, the third holding a lead byte before a space.
  const std::string text =
      in_encoding(
          "\xe3\x81\x93\xe3\x82\x8c\xe3\x81\xaf\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xa7"
          "\xe3"
          "\x81\x99\n",
          "CP932") +
      "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82"
      "\xb1\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x82\xbd\x82\xbf\x82\xc2\x82\xc4\x82\xc6"
      "\x82\xc8\x82\xc9\x82\xca\x82\xcb\x82\xcc\x82\xcd \x82\n";
  EightBitDetector d;
  d.feed(text);
  EXPECT_EQ(d.finish(), (EightBitVerdict{"SHIFT_JIS", 3}));
}

TEST(EightBitDetectorTest, TakesANonWesternAnswerOnlyOnClearEvidence) {
  const struct {
    const char* name;
    SjisEvidence evidence;
    const char* answer;
    const char* read_as;
  } cases[] = {
      {"lone accents, a Central European answer",
       {4, 0, 2, 1},
       "MAC-CENTRALEUROPE",
       "WINDOWS-1252"},
      {"lone accents, an ISO-8859-2 answer", {4, 0, 2, 1}, "ISO-8859-2", "WINDOWS-1252"},
      {"accents in runs, an ISO-8859-2 answer", {20, 12, 6, 1}, "ISO-8859-2", "ISO-8859-2"},
      {"lone curly quotes, a Vietnamese answer", {4, 0, 2, 1}, "WINDOWS-1258", "WINDOWS-1252"},
      {"runs with bad bytes, a Cyrillic answer", {30, 28, 5, 1}, "WINDOWS-1251", "WINDOWS-1251"},
      {"Latin-1 answer", {4, 0, 2, 1}, "ISO-8859-1", "WINDOWS-1252"},
      {"no answer, every pair Shift-JIS", {2, 0, 0, 0}, "", "SHIFT_JIS"},
      {"no answer, a bad pair", {2, 0, 1, 1}, "", "WINDOWS-1252"},
      {"a Shift-JIS answer", {2, 0, 1, 1}, "SHIFT_JIS", "SHIFT_JIS"},
      {"Japanese runs whatever the answer", {40, 40, 0, 0}, "WINDOWS-1252", "SHIFT_JIS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_encoding(c.evidence, c.answer).encoding, c.read_as) << c.name;
  }
}

}  // namespace
}  // namespace kvt
