#include "view/terminal/renderer.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kvt {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }
  RendererTest()
      : caps(TermCaps::ansi()), glyphs(GlyphTable::Mode::kConvert), renderer(caps, &glyphs) {}
  std::string update(int cols = 10, int rows = 3) {
    std::string out;
    renderer.update(screen, cols, rows, &out);
    return out;
  }
  void put(int x, int y, const std::string& bytes) {
    for (char c : bytes) screen.put(x++, y, Cell{static_cast<uint8_t>(c), 7});
  }

  TermCaps caps;
  GlyphTable glyphs;
  Renderer renderer;
  Screen screen{10, 3};
};

TEST_F(RendererTest, NothingChangedWritesNothing) {
  put(0, 0, "abc");
  update();
  EXPECT_EQ(update(), "");
}

TEST_F(RendererTest, OnlyTheChangedCellsAreDrawn) {
  update();
  put(4, 1, "xy");
  EXPECT_EQ(update(), "\x1b[?25l\x1b[2;5Hxy\x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, ChangedTrailByteRedrawsItsCharacter) {
  put(2, 0, "\x93\xfa");  // 日
  update();
  put(3, 0, " ");  // the lead byte now stands alone
  EXPECT_EQ(update(), "\x1b[?25l\x1b[1;3H? \x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, CharacterReplacingTwoNarrowOnesStartsAtItsLead) {
  put(2, 0, "ab");
  update();
  put(2, 0, "\x93\xfa");
  EXPECT_EQ(update(), "\x1b[?25l\x1b[1;3H\xe6\x97\xa5\x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, AmbiguousWidthCharacterIsPlacedExplicitly) {
  update();
  put(0, 0,
      "\x81\xa6"
      "a");  // ※a
  EXPECT_EQ(update(), "\x1b[?25l\x1b[1;1H  \x1b[1;1H\xe2\x80\xbb\x1b[1;3Ha\x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, PlacesBehindTheRowAndOnTheNextRowDiffer) {
  // An ambiguous-width character in the last two cells puts the cursor just
  // behind the row; the start of the next row is another place.
  update();
  put(8, 0, "\x81\xa6");  // ※
  put(0, 1, "b");
  EXPECT_EQ(update(),
            "\x1b[?25l\x1b[1;9H  \x1b[1;9H\xe2\x80\xbb\x1b[1;11H\x1b[2;1Hb\x1b[1;1H\x1b[?25h");
  put(0, 1, "c");
  put(0, 2, "d");
  EXPECT_EQ(update(), "\x1b[?25l\x1b[2;1Hc\x1b[3;1Hd\x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, CellsBeyondTheTerminalAreLeftOut) {
  update(4, 2);
  put(0, 0, "abc\x93\xfa");
  put(0, 2, "zzz");
  // Columns 4 on are beyond a 4-column terminal; the character cut by its
  // edge shows blank; row 2 is beyond its 2 rows.
  EXPECT_EQ(update(4, 2), "\x1b[?25l\x1b[1;1Habc \x1b[1;1H\x1b[?25h");
}

TEST_F(RendererTest, InvalidateRedrawsEverything) {
  update();
  renderer.invalidate();
  const std::string out = update();
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;1H          "), std::string::npos);
}

TEST_F(RendererTest, FullRedrawResetsAttributesBeforeAnyRow) {
  // The first update, and every one after invalidate(), may find reverse or
  // underline left set by the shell: the reset comes before the colours,
  // the clear and the first row.
  for (int round = 0; round < 2; ++round) {
    const std::string out = update();
    EXPECT_EQ(out.rfind(caps.reset_attributes, 0), 0u) << "round " << round;
    EXPECT_LT(out.find(caps.reset_attributes), out.find("\x1b[H\x1b[2J")) << "round " << round;
    renderer.invalidate();
  }
}

}  // namespace
}  // namespace kvt
