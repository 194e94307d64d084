#include "view/text.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "common/testing.h"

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

TEST(Text, WordsStandAtTheirShownOffsets) {
  const struct {
    const char* name;
    std::string raw;
    std::vector<size_t> starts;  // of the words in the shown line
  } cases[] = {
      // 日 is two shown bytes for three raw ones; Raphaël holds no word.
      {"UTF-8", "\xe6\x97\xa5 Rapha\xc3\xabl abc123 3rd end\n", {11, 22}},
      {"a byte order mark", "\xef\xbb\xbf\xc3\xa9 am\n", {2}},
      {"Shift-JIS, a word glued to \x83\x41", "\x83\x41pple x\n", {2, 7}},
  };
  for (const auto& c : cases) {
    LineStore lines;
    lines.load(c.raw);
    Text text(lines);
    std::vector<size_t> starts;
    for (const EnglishWord& w : text.words(0)) starts.push_back(w.at);
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

TEST(Text, An8BitTextIsReadAsTheConverterReadsIt) {
  const std::string raw = "Caf\xe9 na\xefve, r\xe9sum\xe9 and zebra\n";
  const std::string path = ::testing::TempDir() + "/western.txt";
  write_bytes(path, raw + raw + raw);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  LineStore lines;
  std::string err;
  ASSERT_TRUE(lines.fileread(fd.get(), &err)) << err;
  Text text(lines, fd.get(), 3 * raw.size());
  EXPECT_EQ(text.eight_bit(), "WINDOWS-1252");
  EXPECT_EQ(text.line(0), "Caf? na?ve, r?sum? and zebra\n");
  std::vector<size_t> starts;
  for (const EnglishWord& w : text.words(0)) starts.push_back(w.at);
  EXPECT_EQ(starts, (std::vector<size_t>{19, 23}));
  EXPECT_EQ(text.encode("zebra"), "zebra");
  EXPECT_EQ(text.shown_size("Caf\xe9 ", false), 5u);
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
