#include "common/sjis.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(SjisTest, ConvertsBothWaysThroughCp932) {
  Recoder to_utf8("CP932", "UTF-8");
  Recoder to_sjis("UTF-8", "CP932");
  // "辞書ﾃｷｽﾄ①～" with a half-width katakana run and CP932-only characters.
  std::string sjis = "\x8e\xab\x8f\x91\xc3\xb7\xbd\xc4\x87\x40\x81\x60";
  std::string utf8 = to_utf8.convert(sjis, "?");
  EXPECT_EQ(utf8,
            "\xe8\xbe\x9e\xe6\x9b\xb8\xef\xbe\x83\xef\xbd\xb7\xef\xbd\xbd\xef\xbe\x84"
            "\xe2\x91\xa0\xef\xbd\x9e");
  bool exact = false;
  EXPECT_EQ(to_sjis.convert(utf8, "?", &exact), sjis);
  EXPECT_TRUE(exact);
}

TEST(SjisTest, ReplacesWhatHasNoForm) {
  Recoder to_sjis("UTF-8", "CP932");
  bool exact = true;
  // U+1F600 has no Shift-JIS form: one replacement for its four bytes.
  EXPECT_EQ(to_sjis.convert("a\xf0\x9f\x98\x80"
                            "b",
                            "?", &exact),
            "a?b");
  EXPECT_FALSE(exact);
  Recoder to_utf8("CP932", "UTF-8");
  EXPECT_EQ(to_utf8.convert("x\x85\x40y", "?"), "x?y");  // an unassigned pair
}

TEST(SjisTest, SameEncodingPassesThrough) {
  Recoder same("CP932", "SHIFT_JIS");
  EXPECT_TRUE(same.passes_through());
  EXPECT_EQ(same.convert("\x82\xa0\xff", "?"), "\x82\xa0\xff");
  EXPECT_TRUE(Recoder("CP932", "").passes_through());
}

TEST(SjisTest, TellsAConverterThatCannotBeLoadedFromNoneNeeded) {
  const struct {
    const char* from;
    const char* to;
    bool ok;
    bool passes_through;
    std::string cause;
  } cases[] = {
      {"CP932", "SHIFT_JIS", true, true, ""},
      {"CP932", "", true, true, ""},
      {"CP932", "UTF-8", true, false, ""},
      {"NO-SUCH-ENCODING", "UTF-8", false, false,
       "no converter from NO-SUCH-ENCODING to UTF-8 can be loaded (Invalid argument)"},
  };
  for (const auto& c : cases) {
    const Recoder recode(c.from, c.to);
    EXPECT_EQ(recode.ok(), c.ok) << c.from << " " << c.to;
    EXPECT_EQ(recode.passes_through(), c.passes_through) << c.from << " " << c.to;
    EXPECT_EQ(recode.status().cause(), c.cause) << c.from << " " << c.to;
  }
  bool exact = true;
  EXPECT_EQ(Recoder("NO-SUCH-ENCODING", "UTF-8").convert("ab", "?", &exact), "ab");
  EXPECT_FALSE(exact);
}

TEST(SjisTest, FirstNonSjisByte) {
  const struct {
    std::string text;
    size_t at;
  } cases[] = {
      {"ascii \t:", std::string_view::npos},
      {"\x82\xe8\xb6\xb0", std::string_view::npos},  // り and half-width ｶｰ
      {"a\x80", 1},
      {"a\xa0", 1},
      {"\xfd", 0},
      {"\x82\x7f", 0},  // no trail byte
      {"ab\x82", 2},    // a lead byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(first_non_sjis(c.text), c.at) << c.text;
}

TEST(SjisTest, TableConvertsAsIconvDoes) {
  // Every pair and single byte, valid or not, and a lead byte left at the end.
  std::string all;
  for (unsigned lead = 0; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; trail += lead >= 0x80 ? 1 : 64) {
      all.push_back(static_cast<char>(lead));
      all.push_back(static_cast<char>(trail));
      all.push_back(' ');
    }
  }
  all.push_back('\x82');
  std::string table;
  SjisToUtf8::table().convert(all, &table);
  EXPECT_EQ(table, Recoder("CP932", "UTF-8").convert(all, "?"));
}

}  // namespace
}  // namespace kvt
