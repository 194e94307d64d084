#include "common/display_width.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(DisplayWidthTest, CountsColumns) {
  EXPECT_EQ(display_width("abc", TextEncoding::kShiftJis), 3u);
  EXPECT_EQ(display_width("\x92\xa9\xb6", TextEncoding::kShiftJis), 3u);  // 朝 and half-width ｶ
  EXPECT_EQ(display_width("\xe6\x9c\x9d"
                          "a",
                          TextEncoding::kUtf8),
            3u);                                                      // 朝a
  EXPECT_EQ(display_width("e\xcc\x81", TextEncoding::kUtf8), 1u);     // e and a combining acute
  EXPECT_EQ(display_width("\xe2\x80\x99", TextEncoding::kUtf8), 1u);  // ’
  EXPECT_EQ(display_width("\xef\xbb\xbf"
                          "a",
                          TextEncoding::kUtf8),
            1u);  // a byte order mark
}

TEST(DisplayWidthTest, KanaAndIdeographsTakeTwoColumnsAtTheEdgesOfTheirBlocks) {
  const struct {
    const char* utf8;
    size_t width;
  } cases[] = {
      {"\xe3\x81\x81", 2},          // U+3041, the first hiragana
      {"\xe3\x81\x80", 1},          // U+3040, no character, between two wide blocks
      {"\xe3\x8f\xbf", 2},          // U+33FF
      {"\xe4\xb8\x80", 2},          // U+4E00, the first ideograph
      {"\xe9\xbf\xbf", 2},          // U+9FFF
      {"\xea\x80\x80", 2},          // U+A000, Yi: wide, behind the ideographs
      {"\xe3\x81\x82\xe3\x81", 4},  // あ, then the bytes of one cut short, a column each
      {"\xe3\x81\x82\xcc\x81", 2},  // あ with a combining acute
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_width(c.utf8, TextEncoding::kUtf8), c.width) << c.utf8;
  }
}

}  // namespace
}  // namespace kvt
