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

}  // namespace
}  // namespace kvt
