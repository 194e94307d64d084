#include "common/interlinear_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kvt {
namespace {

// Fills line from a line written as "the sun{太陽} rose": a word followed by
// {gloss} is a unit with that gloss, everything else text without one.
void add_marked(std::string_view marked, InterlinearLine* line) {
  for (size_t open; (open = marked.find('{')) != std::string_view::npos;) {
    size_t word = open;
    while (word > 0 && std::isalpha(static_cast<unsigned char>(marked[word - 1]))) --word;
    const size_t close = marked.find('}', open);
    line->add_text(marked.substr(0, word));
    line->add_unit(marked.substr(word, open - word), marked.substr(open + 1, close - open - 1));
    marked.remove_prefix(close + 1);
  }
  line->add_text(marked);
}

TEST(InterlinearLayoutTest, GlossStartsWhereItsWordStarts) {
  struct Case {
    size_t width;
    std::string line;
    std::vector<std::string> rows;  // each row's two lines, joined by '|'
  };
  const std::vector<Case> cases = {
      {80, "The morning{朝} sun{太陽}(s).", {"The morning sun(s).|    朝      太陽"}},
      // A wide gloss pushes the next glossed word right, one blank beyond it.
      {80, "an{ひとつ} an{ひとつ} an{ひとつ}", {"an     an     an|ひとつ ひとつ ひとつ"}},
      // The room goes into the blank run, not between "(" and its word...
      {80, "an{ひとつ}, (an{ひとつ})", {"an,   (an)|ひとつ ひとつ"}},
      // ...or in front of the word when there is none.
      {80, "sun{太陽}-sun{太陽}", {"sun- sun|太陽 太陽"}},
      // Wide English, and English wider than its gloss.
      {80, "日本の sun{太陽}", {"日本の sun|       太陽"}},
      {80, "morning{朝} sun{太陽}", {"morning sun|朝      太陽"}},
      // A tab reaches the next tab stop in both lines; a gloss's tab is a blank.
      {80, "a\tsun{太陽}", {"a   sun|    太陽"}},
      {80, "an{ひとつ}\tsun{太陽}", {"an     sun|ひとつ 太陽"}},
      {80, "tab{x\ty} sun{太陽}", {"tab sun|x y 太陽"}},
      // The text's own blanks stay, in front and behind; the empty line is a pair.
      {80, "  sun{太陽}  ", {"  sun  |  太陽"}},
      {80, "", {"|"}},
      // A run that reaches beyond the width begins the next pair, without
      // the blanks in front of it.
      {12, "the sun{太陽} rose  over{上に} it", {"the sun rose|    太陽", "over it|上に"}},
      // The gloss line alone may be what reaches beyond it.
      {10, "sun{太陽} an{ひとつ}", {"sun|太陽", "an|ひとつ"}},
      // A run wider than the width stands alone; indentation stays with the first pair.
      {4, "  a morning{朝} b", {"  a|", "morning|朝", "b|"}},
      {0, "an{ひとつ} an{ひとつ} an{ひとつ}", {"an     an     an|ひとつ ひとつ ひとつ"}},
  };
  for (const Case& c : cases) {
    InterlinearLine line(TextEncoding::kUtf8);
    add_marked(c.line, &line);
    std::vector<std::string> rows;
    for (const InterlinearRow& row : line.lay_out(c.width)) {
      rows.push_back(row.text + "|" + row.glosses);
    }
    EXPECT_EQ(rows, c.rows) << c.width << " " << c.line;
  }
}

TEST(InterlinearLayoutTest, MeasuresTextCutAnywhere) {
  // 日 cut between two pieces of Shift-JIS text, then a unit behind it.
  InterlinearLine line(TextEncoding::kShiftJis);
  line.add_text("\x93");
  line.add_text("\xFA ");
  line.add_unit("sun", "x");
  const std::vector<InterlinearRow> rows = line.lay_out(80);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "\x93\xFA sun");
  EXPECT_EQ(rows[0].glosses, "   x");
  // The line is empty for the next one.
  EXPECT_EQ(line.lay_out(80)[0].text, "");
}

}  // namespace
}  // namespace kvt
