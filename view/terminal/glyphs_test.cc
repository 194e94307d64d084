/*
 * Checks how rows of bytes are split into glyphs, and which mode a locale selects. The layout
 * cases go through the fixture, which builds the cells and a new table, and are compared by joined
 * text, widths or pinning. The converted results need a UTF-8 locale, which the suite sets before
 * its first test and the locale test sets again at its end.
 */
#include "view/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>

#include "common/sjis.h"

namespace kvt {
namespace {

class GlyphsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }
  std::vector<Glyph> layout(const std::string& bytes,
                            GlyphTable::Mode mode = GlyphTable::Mode::kConvert) {
    // A table of its own for each call keeps entries decoded in one case out of the next.
    GlyphTable table(mode);
    std::vector<Cell> cells;
    for (char c : bytes) cells.push_back(Cell{static_cast<uint8_t>(c), 7});
    std::vector<Glyph> out;
    table.layout(cells.data(), static_cast<int>(cells.size()), &out);
    return out;
  }
  static std::string joined(const std::vector<Glyph>& glyphs) {
    std::string out;
    for (const Glyph& g : glyphs) out += g.bytes;
    return out;
  }
};

// The case of other control bytes gives its length, as a plain literal would end at the leading
// NUL.
TEST_F(GlyphsTest, EveryCellIsOneColumn) {
  const struct {
    const char* name;
    std::string cells;
    std::string shown;
    std::vector<int> widths;
  } cases[] = {
      {"ASCII", "ab", "ab", {1, 1}},
      {"kanji over two cells", "\x93\xfa", "\xe6\x97\xa5", {2}},
      {"ideographic space", "\x81\x40", "\xe3\x80\x80", {2}},
      {"half-width katakana", "\xb1", "\xef\xbd\xb1", {1}},
      {"newline shows blank", "a\n", "a ", {1, 1}},
      {"edge markers", "\x1e\x1f", "><", {1, 1}},
      {"other control bytes", std::string("\0\x1b\x7f", 3), "...", {1, 1, 1}},
      {"lone lead byte", "\x93 \x93", "? ?", {1, 1, 1}},
      {"lead at the row's end", "a\x93", "a?", {1, 1}},
      {"byte that decodes as nothing", "\x80\xa0\xfd", "???", {1, 1, 1}},
      {"undefined pair", "\x85\x40", "?@", {1, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<Glyph> g = layout(c.cells);
    EXPECT_EQ(joined(g), c.shown) << c.name;
    std::vector<int> widths;
    for (const Glyph& x : g) widths.push_back(x.width);
    EXPECT_EQ(widths, c.widths) << c.name;
  }
}

// wcwidth gives the four symbols one column in this locale though they hold two cells, hence
// pinned; the kanji has width 2.
TEST_F(GlyphsTest, AmbiguousWidthSymbolsArePinned) {
  // "※○①─" then "日"
  const std::vector<Glyph> g = layout("\x81\xa6\x81\x9b\x87\x40\x84\x9f\x93\xfa");
  // Stops here on a wrong count, since the loop indexes the glyphs.
  ASSERT_EQ(g.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(g[i].pinned) << i;
    EXPECT_EQ(g[i].x, 2 * i);
    EXPECT_EQ(g[i].width, 2);
  }
  EXPECT_FALSE(g[4].pinned);
}

TEST_F(GlyphsTest, ShiftJisPassesThroughExactlyWhereTheOtherProgramsPassIt) {
  const struct {
    const char* locale;
    GlyphTable::Mode mode;
  } cases[] = {
      {"C", GlyphTable::Mode::kShiftJis},
      {"POSIX", GlyphTable::Mode::kShiftJis},
      {"C.UTF-8", GlyphTable::Mode::kConvert},
  };
  for (const auto& c : cases) {
    ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr) << c.locale;
    EXPECT_EQ(GlyphTable::mode_for_locale(), c.mode) << c.locale;
    EXPECT_EQ(sjis_passes_through(), c.mode == GlyphTable::Mode::kShiftJis) << c.locale;
  }
  // The locale is process-wide: later tests that convert need UTF-8 back.
  std::setlocale(LC_ALL, "C.UTF-8");
}

// The pair arrives as its two raw bytes, yet 0x1b still becomes '.', since layout() settles
// controls the same way in both modes.
TEST_F(GlyphsTest, ShiftJisTerminalGetsPairsAsTheyAre) {
  EXPECT_EQ(joined(layout("a\x93\xfa\x1b", GlyphTable::Mode::kShiftJis)), "a\x93\xfa.");
}

}  // namespace
}  // namespace kvt
