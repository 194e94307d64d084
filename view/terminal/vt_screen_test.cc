/*
 * Checks VtScreen by feeding it short byte strings and comparing the rows, attributes, cursor and
 * fault that result. The first test runs a table of cases, each on a fresh 4 x 2 screen, where '~'
 * marks columns nothing has touched. The second follows the pen through one string of attribute
 * changes.
 */
#include "view/terminal/vt_screen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace kvt {
namespace {

TEST(VtScreen, BytesLeaveTheirScreen) {
  // wcwidth() depends on the locale, and the cases with a wide character need it to answer 2.
  std::setlocale(LC_ALL, "C.UTF-8");
  const struct {
    std::vector<const char*> feeds;
    const char* row0;
    const char* row1;
    const char* fault;
  } cases[] = {
      {{"ab"}, "ab~~", "~~~~", ""},
      {{"\x1b[2;3Hx"}, "~~~~", "~~x~", ""},
      {{"\x1b[9;9Hx"}, "~~~~", "~~~x", ""},  // a move stops at the edge
      {{"\x1b[1;", "2Hx\xe6", "\x97\xa5"}, "~x\xe6\x97\xa5", "~~~~", ""},
      {{"\xe6\x97\xa5\x1b[1;2Hx"}, " x~~", "~~~~", ""},  // half a wide character blanks the other
      {{"a\xe6\x97\xa5\x1b[1;2Hx"}, "ax ~", "~~~~", ""},
      {{"abcd\x1b[1;2H\x1b[K"}, "a   ", "~~~~", ""},
      {{"ab\x1b[2J"}, "    ", "    ", ""},
      {{"abcd", "e"}, "abcd", "~~~~", "\"e\" wraps"},
      {{"\x1b[1;4H\xe6\x97\xa5"}, "~~~~", "~~~~", "\"\xe6\x97\xa5\" wraps"},
      {{"a\x07"}, "a~~~", "~~~~", "byte 7 is no text"},
      {{"\x1b[5n"}, "~~~~", "~~~~", "unknown sequence ESC[5n"},
  };
  for (const auto& c : cases) {
    VtScreen vt(4, 2);
    std::string fault;
    // Only the last result is kept, which is enough because feed() goes on returning the first
    // fault.
    for (const char* f : c.feeds) fault = vt.feed(f);
    EXPECT_EQ(fault, c.fault) << c.feeds[0];
    EXPECT_EQ(vt.row(0), c.row0) << c.feeds[0];
    EXPECT_EQ(vt.row(1), c.row1) << c.feeds[0];
  }
}

TEST(VtScreen, AttributesAndCursor) {
  VtScreen vt(4, 1);
  EXPECT_EQ(vt.feed("\x1b[31;42ma\x1b[0mb\x1b[37;40;7mc\x1b[0;33;44md\x1b[?25l\x1b[1;2H"), "");
  // "31;42" gives 1 | 2 << 4, which is 33; b has default colours after the reset, and c has both
  // colours but also reverse, so both read -1.
  const int attrs[] = {1 | 2 << 4, -1, -1, 3 | 4 << 4};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(vt.attr(x, 0), attrs[x]) << x;
  EXPECT_EQ(vt.cursor_x(), 1);
  EXPECT_EQ(vt.cursor_y(), 0);
  EXPECT_FALSE(vt.cursor_visible());
}

}  // namespace
}  // namespace kvt
