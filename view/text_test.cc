#include "view/text.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(Text, Utf8TextIsShownInShiftJis) {
  const struct {
    const char* name;
    std::string raw;
    std::string shown;
  } cases[] = {
      {"a character with a Shift-JIS form", "GNOME\xe2\x80\x99s\n", "GNOME\x81\x66s\n"},
      {"kanji", "\xe6\x97\xa5\xe6\x9c\xac\n", "\x93\xfa\x96\x7b\n"},
      {"a narrow character without one", "caf\xc3\xa9\n", "caf?\n"},
      {"a wide character without one", "\xf0\x9f\x98\x80!\n", "\x81\xac!\n"},
      {"a byte order mark at the start", "\xef\xbb\xbfhi \xc3\xa9\n", "hi ?\n"},
  };
  for (const auto& c : cases) {
    LineStore lines;
    lines.load(c.raw);
    Text text(lines);
    EXPECT_TRUE(text.utf8()) << c.name;
    EXPECT_EQ(text.line(0), c.shown) << c.name;
  }
}

TEST(Text, ABrokenByteShowsAsOneMark) {
  LineStore lines;
  lines.load("\xc3\xa9\nx\xe9y\n");  // the first line makes it UTF-8
  Text text(lines);
  EXPECT_EQ(text.line(1), "x?y\n");
  EXPECT_EQ(text.shown_size("\xc3\xa9\xe2\x80\x99", false), 3u);  // "?" and a double-byte character
}

TEST(Text, ShiftJisTextIsShownAsItStands) {
  for (const std::string raw : {"\x83\x41\x83\x93\n", "plain ASCII\n", "\x82\xa0\xc3\xa9\n"}) {
    LineStore lines;
    lines.load(raw);
    Text text(lines);
    EXPECT_FALSE(text.utf8()) << raw;
    EXPECT_EQ(text.line(0), raw);
    EXPECT_EQ(text.encode("\x82\xa0"), "\x82\xa0");
  }
}

TEST(Text, CharacterStarts) {
  const std::string line =
      "a\x83\x41"
      "b";
  EXPECT_TRUE(starts_character(line, 1));
  EXPECT_FALSE(starts_character(line, 2));  // the trail byte 'A'
  EXPECT_TRUE(starts_character(line, 3));
}

}  // namespace
}  // namespace kvt
