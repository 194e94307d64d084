#include "view/terminal/renderer.h"

#include <gtest/gtest.h>

#include <clocale>

#include "view/terminal/vt_screen.h"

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
  void put(int x, int y, const std::string& bytes, uint8_t attr = kNormalAttr) {
    for (char c : bytes) screen.put(x++, y, Cell{static_cast<uint8_t>(c), attr});
  }
  // Feeds the next update to the terminal; "" or what it could not take.
  std::string draw() { return vt.feed(update()); }
  // The terminal shows every cell of the model (printable ASCII) in its
  // attribute, and the cursor where the model has it.
  void expect_model_shown() {
    for (int y = 0; y < screen.rows(); ++y) {
      std::string text;
      for (int x = 0; x < screen.cols(); ++x) {
        text.push_back(static_cast<char>(screen.at(x, y).ch));
        EXPECT_EQ(vt.attr(x, y), screen.at(x, y).attr) << x << "," << y;
      }
      EXPECT_EQ(vt.row(y), text) << "row " << y;
    }
    EXPECT_EQ(vt.cursor_visible(), screen.cursor_visible());
    if (screen.cursor_visible()) {
      EXPECT_EQ(vt.cursor_x(), screen.cursor_x());
      EXPECT_EQ(vt.cursor_y(), screen.cursor_y());
    }
  }

  TermCaps caps;
  GlyphTable glyphs;
  Renderer renderer;
  Screen screen{10, 3};
  VtScreen vt{10, 3};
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
  EXPECT_EQ(draw(), "");
  put(3, 0, " ");  // the lead byte now stands alone
  EXPECT_EQ(draw(), "");
  EXPECT_EQ(vt.row(0), "  ?       ");
}

TEST_F(RendererTest, CharacterReplacingTwoNarrowOnesStartsAtItsLead) {
  put(2, 0, "ab");
  EXPECT_EQ(draw(), "");
  put(2, 0, "\x93\xfa");
  EXPECT_EQ(draw(), "");
  EXPECT_EQ(vt.row(0), "  \xe6\x97\xa5      ");
}

TEST_F(RendererTest, AmbiguousWidthCharacterIsPlacedExplicitly) {
  // Whether the terminal draws ※ one column wide or two, the next character
  // stands in column 2.
  const struct {
    std::u32string wide_too;
    const char* row;
  } cases[] = {
      {U"", "\xe2\x80\xbb a       "},
      {U"\u203b",
       "\xe2\x80\xbb"
       "a       "},
  };
  for (const auto& c : cases) {
    Renderer fresh(caps, &glyphs);
    VtScreen terminal(10, 3, c.wide_too);
    screen.clear();
    put(0, 0, "xyz");
    std::string out;
    fresh.update(screen, 10, 3, &out);
    put(0, 0,
        "\x81\xa6"
        "a");  // ※a
    fresh.update(screen, 10, 3, &out);
    EXPECT_EQ(terminal.feed(out), "");
    EXPECT_EQ(terminal.row(0), c.row) << c.wide_too.size();
    EXPECT_EQ(terminal.cursor_x(), 0);
    EXPECT_EQ(terminal.cursor_y(), 0);
  }
}

TEST_F(RendererTest, PlacesBehindTheRowAndOnTheNextRowDiffer) {
  // An ambiguous-width character in the last two cells puts the cursor just
  // behind the row; the start of the next row is another place, whichever of
  // the two the renderer went to first.
  for (const bool blank_first : {true, false}) {
    Renderer fresh(caps, &glyphs);
    VtScreen terminal(10, 3);
    auto draw_fresh = [&] {
      std::string out;
      fresh.update(screen, 10, 3, &out);
      return terminal.feed(out);
    };
    screen.clear();
    if (blank_first) {
      EXPECT_EQ(draw_fresh(), "");
    }
    put(8, 0, "\x81\xa6");  // ※
    put(0, 1, "b");
    EXPECT_EQ(draw_fresh(), "");
    EXPECT_EQ(terminal.row(0), "        \xe2\x80\xbb ") << blank_first;
    EXPECT_EQ(terminal.row(1), "b         ") << blank_first;
    put(0, 1, "c");
    put(0, 2, "d");
    EXPECT_EQ(draw_fresh(), "");
    EXPECT_EQ(terminal.row(1), "c         ") << blank_first;
    EXPECT_EQ(terminal.row(2), "d         ") << blank_first;
  }
}

TEST_F(RendererTest, CellsBeyondTheTerminalAreLeftOut) {
  // Columns 4 on are beyond a 4-column terminal; the character cut by its
  // edge shows blank; row 2 is beyond its 2 rows. Nothing wraps.
  VtScreen small(4, 2);
  std::string out;
  renderer.update(screen, 4, 2, &out);
  put(0, 0, "abc\x93\xfa");
  put(0, 2, "zzz");
  renderer.update(screen, 4, 2, &out);
  EXPECT_EQ(small.feed(out), "");
  EXPECT_EQ(small.row(0), "abc ");
  EXPECT_EQ(small.row(1), "    ");
}

TEST_F(RendererTest, InvalidateRedrawsEverything) {
  put(1, 1, "abc");
  EXPECT_EQ(draw(), "");
  // The terminal lost what it showed: someone wrote over it.
  EXPECT_EQ(vt.feed("\x1b[1;1Hjunk\x1b[3;9Hzz"), "");
  renderer.invalidate();
  EXPECT_EQ(draw(), "");
  expect_model_shown();
}

TEST_F(RendererTest, EveryUpdateLeavesTheScreenAsTheModelHoldsIt) {
  // Reverse video left on by the shell, then changes of text, colours and
  // the cursor in turn; after every update the terminal shows the model.
  EXPECT_EQ(vt.feed("\x1b[7m"), "");
  const uint8_t red_on_white = make_attr(Colour::kRed, Colour::kWhite);
  const uint8_t black_on_cyan = make_attr(Colour::kBlack, Colour::kCyan);
  const struct {
    int x, y;
    const char* text;
    uint8_t attr;
    int cursor_x, cursor_y;
    bool cursor_visible;
  } steps[] = {
      {0, 0, "title", red_on_white, 0, 0, true}, {5, 0, "bar  ", black_on_cyan, 3, 2, true},
      {0, 1, "plain", kNormalAttr, 3, 2, false}, {2, 0, "X", red_on_white, 9, 1, true},
      {9, 2, "z", black_on_cyan, 9, 2, true},    {0, 2, "abcdefghi", kNormalAttr, 0, 0, true},
  };
  for (const auto& s : steps) {
    put(s.x, s.y, s.text, s.attr);
    screen.set_cursor(s.cursor_x, s.cursor_y);
    screen.set_cursor_visible(s.cursor_visible);
    EXPECT_EQ(draw(), "") << s.text;
    expect_model_shown();
  }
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
