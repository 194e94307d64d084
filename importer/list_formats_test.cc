#include "importer/list_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(ListFormats, TellsTheFormatByTheFirstLineWithAWord) {
  const struct {
    std::string line;
    ListFormat format;
  } cases[] = {
      {"\xE2\x96\xA0"
       "book\t: x",
       ListFormat::kBullet},  // the bullet first, before a tab
      {"\x81\xA1"
       "book : x",
       ListFormat::kBullet},
      {"book\t/// x, y", ListFormat::kTab},  // a tab before slashes and commas
      {"book /// x, y", ListFormat::kSlashes},
      {"book,x", ListFormat::kComma},
      {"book", ListFormat::kTab},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_line_format(c.line), c.format) << c.line;
}

TEST(ListFormats, CutsALineIntoItsFields) {
  const struct {
    ListFormat format;
    bool utf8;
    std::string line;
    LineFields fields;
  } cases[] = {
      {ListFormat::kTab, true, "book\tx\tignored", {"book", "x", true, ""}},
      {ListFormat::kTab, true, "book", {"book", "", false, ""}},
      {ListFormat::kComma, true, "\"a, \"\"b\"\"\",x,ignored", {"a, \"b\"", "x", true, ""}},
      {ListFormat::kComma, true, "\"book,x", {"book,x", "", false, "a quote is not closed"}},
      {ListFormat::kSlashes, true, "book {n} /// x", {"book  ", " x", true, ""}},
      {ListFormat::kSlashes, true, "book x", {"book x", "", false, ""}},
      {ListFormat::kBullet,
       true,
       "\xE2\x96\xA0"
       "book {n} : x",
       {"book ", "x", true, ""}},
      {ListFormat::kBullet,
       false,
       "\x81\xA1"
       "book : x",
       {"book", "x", true, ""}},
      {ListFormat::kBullet,
       false,
       "\xE2\x96\xA0"
       "book : x",
       {"", "", false, "no \x81\xA1 before the word"}},
  };
  for (const auto& c : cases) {
    const LineFields got = line_format(c.format).split(c.line, c.utf8);
    EXPECT_EQ(got.word, c.fields.word) << c.line;
    EXPECT_EQ(got.japanese, c.fields.japanese) << c.line;
    EXPECT_EQ(got.separated, c.fields.separated) << c.line;
    EXPECT_EQ(got.broken, c.fields.broken) << c.line;
  }
}

TEST(ListFormats, NamesEachLineFormat) {
  for (ListFormat f :
       {ListFormat::kTab, ListFormat::kComma, ListFormat::kSlashes, ListFormat::kBullet}) {
    const LineFormat* named = line_format_named(line_format(f).name);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->format, f);
  }
  EXPECT_EQ(line_format_named("stardict"), nullptr);
}

}  // namespace
}  // namespace kvt
