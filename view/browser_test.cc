#include "view/browser.h"

#include <gtest/gtest.h>

#include "view/fake_device.h"

namespace kvt {
namespace {

const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";
const std::string kRight = "\x1b[C";
const std::string kLeft = "\x1b[D";
const std::string kPgDn = "\x1b[6~";
const std::string kPgUp = "\x1b[5~";
const std::string kF1 = "\x1bOP";
const std::string kEnter = "\r";

std::string numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

// The browser on an 80 x 25 screen: 17 text rows (2..18).
struct Session {
  void run(const std::string& text, const std::string& keys) {
    lines.load(text);
    f.device.type(keys + kF1);
    browse_loaded();
  }
  // Browses what lines holds with the keys typed so far.
  void browse_loaded() {
    Text t(lines);
    BrowseSources sources;
    sources.look_up_word = [this](std::string* w) {
      words.push_back(*w);
      return false;
    };
    browse(f.video, con, t, sources);
  }
  // The text of row y up to its newline, blanks behind it dropped.
  std::string shown(int y) const {
    std::string r = f.row(y);
    r = r.substr(0, r.find('\n'));
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }
  std::string counter() const { return f.row(0, 50, 17); }

  FakeVideo f;
  ScreenConsole con{&f.video};
  LineStore lines;
  std::vector<std::string> words;
};

class BrowserTest : public ::testing::Test, protected Session {};

TEST_F(BrowserTest, ShowsTheFirstPageAndTheLineCounter) {
  run(numbered(30), "");
  EXPECT_EQ(shown(2), "line 1");
  EXPECT_EQ(shown(18), "line 17");
  EXPECT_EQ(shown(19), "");
  EXPECT_EQ(counter(), " line    1 /   30");
  EXPECT_EQ(f.video.screen().at(50, 0).attr, 0x71);
  EXPECT_EQ(f.video.screen().at(56, 0).attr, 0x70);
}

TEST_F(BrowserTest, DownAtTheBottomRowScrollsOneLine) {
  run(numbered(30), repeat(kDown, 17));
  EXPECT_EQ(shown(2), "line 2");
  EXPECT_EQ(shown(18), "line 18");
  EXPECT_EQ(counter(), " line   18 /   30");
}

TEST_F(BrowserTest, DownStopsAtTheLastLine) {
  run(numbered(5), repeat(kDown, 10) + kPgDn);
  EXPECT_EQ(f.video.screen().cursor_y(), 6);
  EXPECT_EQ(shown(2), "line 1");
  EXPECT_EQ(counter(), " line    5 /    5");
}

TEST(BrowserPagingTest, PagingMovesTheWindowByItsHeight) {
  const struct {
    const char* name;
    int lines;
    std::string keys;
    std::string top;     // row 2, the window's first row
    std::string bottom;  // row 18, its last
    int cursor_y;
    std::string counter;
  } cases[] = {
      {"PgDn shows the next page", 40, kPgDn, "line 18", "line 34", 2, " line   18 /   40"},
      {"a short last page puts the cursor on the last line", 20, kPgDn, "line 18", "", 4,
       " line   20 /   20"},
      {"exactly one page does not page", 17, kPgDn, "line 1", "line 17", 2, " line    1 /   17"},
      {"PgUp after a short last page shows the first page", 18, kPgDn + kPgUp, "line 1", "line 17",
       2, " line    1 /   18"},
      {"PgUp goes back one page, the cursor keeps its row", 40, kPgDn + kPgDn + kPgUp, "line 18",
       "line 34", 7, " line   23 /   40"},
      {"PgUp stops at the first line", 40, repeat(kDown, 20) + kPgUp, "line 1", "line 17", 18,
       " line   17 /   40"},
      {"PgUp on the first page does nothing", 40, kDown + kPgUp, "line 1", "line 17", 3,
       " line    2 /   40"},
  };
  for (const auto& c : cases) {
    Session s;
    s.run(numbered(c.lines), c.keys);
    EXPECT_EQ(s.shown(2), c.top) << c.name;
    EXPECT_EQ(s.shown(18), c.bottom) << c.name;
    EXPECT_EQ(s.f.video.screen().cursor_y(), c.cursor_y) << c.name;
    EXPECT_EQ(s.counter(), c.counter) << c.name;
  }
}

TEST_F(BrowserTest, UpOnTheTopRowScrollsBack) {
  run(numbered(40), kPgDn + kPgDn + repeat(kUp, 6));
  EXPECT_EQ(shown(2), "line 34");
  EXPECT_EQ(shown(8), "line 40");
}

TEST_F(BrowserTest, RightAtTheEdgeShiftsTheTextAndLeftShiftsItBack) {
  const std::string text = std::string(80, 'a') + "XYZ\n";
  run(text, repeat(kRight, 79 + 3));
  EXPECT_EQ(f.row(2, 75, 4), "aXYZ");  // four bytes hidden
  lines.load(text);
  f.device.type(repeat(kRight, 79) + repeat(kLeft, 80) + kF1);
  browse_loaded();
  EXPECT_EQ(f.row(2, 78, 2), "aa");
  EXPECT_EQ(f.video.screen().cursor_x(), 0);
}

TEST_F(BrowserTest, ShiftStopsAt255HiddenBytes) {
  // 255 bytes hidden: column 0 shows byte 255, the last column byte 334.
  run(std::string(255, '.') + std::string(80, 'b') + "\n", repeat(kRight, 79 + 300));
  EXPECT_EQ(f.row(2), std::string(80, 'b'));
}

TEST_F(BrowserTest, EnterCollectsTheLettersFromTheCursor) {
  run("Hello, world\n  x\n", kEnter + repeat(kRight, 7) + kEnter + kDown + kEnter);
  EXPECT_EQ(words, (std::vector<std::string>{"Hello", "world", ""}));
  EXPECT_EQ(f.row(23, 56, 6), " Enter");  // the normal key help is back
}

TEST(BrowserWordTest, EnterTakesTheWholeWordUnderTheCursor) {
  const struct {
    const char* name;
    std::string text;
    std::string keys;
    std::string word;
  } cases[] = {
      {"cut by the right edge", std::string(78, ' ') + "elephant\n", repeat(kRight, 78) + kEnter,
       "elephant"},
      {"the cursor inside the word", "GNU Linux\n", repeat(kRight, 2) + kEnter, "GNU"},
      {"its start shifted out at the left", std::string(79, ' ') + "quokka\n",
       repeat(kRight, 79 + 80) + repeat(kLeft, 79) + kEnter, "quokka"},
      {"a trail byte that is a letter is none", "\x83\x41pple\n", kRight + kEnter, ""},
      {"the longest word", std::string(300, 'w') + "\n", kRight + kEnter, std::string(255, 'w')},
  };
  for (const auto& c : cases) {
    Session s;
    s.run(c.text, c.keys);
    EXPECT_EQ(s.words, (std::vector<std::string>{c.word})) << c.name;
  }
}

TEST_F(BrowserTest, EmptyTextShowsNothingAndKeysDoNothing) {
  run("", kDown + kPgDn + kUp + kPgUp + kRight + kEnter);
  EXPECT_EQ(counter(), " line    1 /    0");
  EXPECT_EQ(f.row(2, 0, 3), "   ");
  EXPECT_EQ(words, (std::vector<std::string>{""}));
}

TEST_F(BrowserTest, FiveDigitNumbersTakeFiveColumns) {
  run(numbered(12345), "");
  EXPECT_EQ(f.row(0, 50, 18), " line    1 / 12345");
}

}  // namespace
}  // namespace kvt
