#include "view/console/row_output.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

std::string row_of(const Screen& s, int y) {
  std::string out;
  for (int x = 0; x < s.cols(); ++x) out.push_back(static_cast<char>(s.at(x, y).ch));
  return out;
}

struct PutCase {
  const char* name;
  int shift;
  std::string text;
  int written;
  std::string row;  // the row afterwards (8 columns, prefilled with '.')
};

TEST(DosvPutstr, CutsAndMarksTheEdges) {
  const std::string kanji = "\x93\xfa\x96\x7b";  // "日本"
  const PutCase cases[] = {
      {"short text leaves the rest", 0, "abc\n", 4, "abc\n...."},
      {"positive shift draws as 0", 5, "abc\n", 4, "abc\n...."},
      {"long text is cut", 0, "abcdefghij", 8, "abcdefgh"},
      {"lead in the last column", 0, "abcdefg" + kanji, 8, "abcdefg\x1e"},
      {"pair ends in the last column", 0, "abcdef" + kanji, 8, "abcdef\x93\xfa"},
      {"trail byte cut at the left", -1, kanji + "x\n", 5, "\x1f\x96\x7bx\n..."},
      {"whole character hidden", -2, kanji + "x\n", 4, "\x96\x7bx\n...."},
      {"shift past the text", -9, "abc\n", 0, "........"},
      {"NUL is an ordinary byte", 0, std::string("a\0b\n", 4), 4, std::string("a\0b\n....", 8)},
  };
  for (const PutCase& c : cases) {
    Screen s(8, 3);
    for (int x = 0; x < 8; ++x) s.put(x, 1, Cell{'.', 3});
    EXPECT_EQ(dosv_putstr(s, c.shift, 1, c.text, 7), c.written) << c.name;
    EXPECT_EQ(row_of(s, 1), c.row) << c.name;
    EXPECT_EQ(s.at(0, 1).attr, c.written > 0 ? 7 : 3) << c.name;
  }
}

TEST(DosvPutstr, BothLastCellsLeadBytesTakeTheLastForATrail) {
  Screen s(4, 1);
  dosv_putstr(s, 0, 0, "ab\x81\x81\x81", 7);
  EXPECT_EQ(row_of(s, 0), "ab\x81\x81");
}

TEST(DosvPutstr, BytesFromFDToFFCountAsLeads) {
  Screen s(4, 1);
  dosv_putstr(s, 0, 0, "abc\xfd", 7);
  EXPECT_EQ(row_of(s, 0), "abc\x1e");
}

TEST(DosvPutstr, RowOffTheScreenWritesNothing) {
  Screen s(4, 2);
  EXPECT_EQ(dosv_putstr(s, 0, 5, "abc", 7), 0);
  EXPECT_EQ(dosv_putstr(s, 0, -1, "abc", 7), 0);
}

}  // namespace
}  // namespace kvt
