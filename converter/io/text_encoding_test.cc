#include "converter/io/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "common/testing.h"
#include "converter/io/output_stream.h"

namespace kvt {
namespace {

TEST(TextEncodingTest, DetectsUtf8OnlyWhenValidWithAMultiByteSequence) {
  const struct {
    const char* name;
    std::string text;
    bool utf8;
  } cases[] = {
      {"ASCII", "plain text\n", false},         {"right quote", "GNOME\xe2\x80\x99s\n", true},
      {"four bytes", "\xf0\x9f\x98\x80", true}, {"Shift-JIS", "\x82\xa0\x82\xa2", false},
      {"cut at the end", "ok \xe2\x80", false}, {"overlong", "\xc0\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},     {"above U+10FFFF", "\xf4\x90\x80\x80", false},
  };
  for (const auto& c : cases) {
    // Every cut into two pieces gives the same answer.
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
      Utf8Detector d;
      d.feed(std::string_view(c.text).substr(0, cut));
      d.feed(std::string_view(c.text).substr(cut));
      EXPECT_EQ(d.is_utf8(), c.utf8) << c.name << " cut at " << cut;
    }
  }
}

TEST(TextEncodingTest, CodePointsOnlyOfTheSequencesTheDetectorAccepts) {
  const struct {
    const char* name;
    std::string text;
    char32_t cp;
    size_t length;
    bool whole;
  } cases[] = {
      {"ASCII", "A", U'A', 1, true},
      {"two bytes", "\xc3\xa9", U'\u00e9', 2, true},
      {"three bytes", "\xe3\x81\x82", U'\u3042', 3, true},
      {"four bytes", "\xf0\x9f\x98\x80", U'\U0001F600', 4, true},
      {"overlong two bytes", "\xc1\x81", 0xC1, 1, false},
      {"overlong three bytes", "\xe0\x80\x80", 0xE0, 1, false},
      {"overlong four bytes", "\xf0\x80\x80\x80", 0xF0, 1, false},
      {"surrogate", "\xed\xa0\x80", 0xED, 1, false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0xF4, 1, false},
      {"lead byte of no sequence", "\xf8\x88\x80\x80", 0xF8, 1, false},
      {"lead byte above F4 whose bits make a code point", "\xfc\x8a\x8a\x8a", 0xFC, 1, false},
      {"cut", "\xe3\x81", 0xE3, 1, false},
  };
  for (const auto& c : cases) {
    size_t i = 0;
    bool whole = !c.whole;
    EXPECT_EQ(next_code_point(c.text, &i, &whole), c.cp) << c.name;
    EXPECT_EQ(i, c.length) << c.name;
    EXPECT_EQ(whole, c.whole) << c.name;
    Utf8Detector detector;
    detector.feed(c.text);
    EXPECT_EQ(detector.is_utf8(), c.whole && c.length > 1) << c.name;
  }
}

TEST(OutputStreamTest, ConvertsCharactersCutBetweenWrites) {
  TempFile file;
  {
    OutputStream out(file.fd(), TextEncoding::kShiftJis, TextEncoding::kUtf8, false);
    out.write("a\x92");  // 朝 cut in two
    out.write("\xa9");
    out.line_end();
    for (int i = 0; i < 10000; ++i) out.write("\x92\xa9");
    out.write("\x92");
    out.write("\xa9");
    ASSERT_TRUE(out.flush());
  }
  std::string want = "a\xe6\x9c\x9d\n";
  for (int i = 0; i <= 10000; ++i) want += "\xe6\x9c\x9d";
  EXPECT_EQ(file.contents(), want);
}

}  // namespace
}  // namespace kvt
