#include "view/browser.h"

#include <gtest/gtest.h>

#include "common/letter_index.h"
#include "common/testing.h"
#include "view/console/fake_device.h"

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
    lines.size();  // the count has ended: the counter shows it as final
    Text t(lines);
    BrowseSources sources;
    sources.look_up_word = [this](std::string* w, const WordPlace& place) {
      words.push_back(*w);
      places.push_back(place);
      return false;
    };
    sources.read_known = [this](KnownWords* known) {
      const std::string raw = full_dictionary(entries);
      known->take(raw, build_index(raw));
    };
    sources.reader_knows = reader_knows;
    sources.reading_of = reading_of;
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
  std::vector<std::string> entries;  // the dictionary's
  ReaderKnows reader_knows;
  ReadingOf reading_of;
  std::vector<std::string> words;
  std::vector<WordPlace> places;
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

TEST_F(BrowserTest, EnterTellsWhereTheWordStands) {
  run("It is late.\nThe sun rose. Next\n\n", kDown + repeat(kRight, 4) + kEnter + kDown + kEnter);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].line, 2);
  EXPECT_EQ(places[0].sentence, "The sun rose.");
  EXPECT_EQ(places[1].line, 3);  // no word: no sentence
  EXPECT_EQ(places[1].sentence, "");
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

TEST(BrowserPhraseTest, EnterHandsOnThePhrasesAndPSelectsOne) {
  struct Case {
    const char* what;
    std::string text;
    std::string keys;
    std::string word;
    std::vector<std::string> phrases;
    long long line;
  } const cases[] = {
      {"the phrases around the word",
       "he gave up\n",
       repeat(kRight, 4) + kEnter,
       "gave",
       {"he gave up", "he gave", "gave up"},
       1},
      {"across a line end", "gave\nup\n", kDown + kEnter, "up", {"gave up"}, 2},
      {"p selects the next word too",
       "so gave up now\n",
       repeat(kRight, 4) + "p" + kEnter,
       "gave up",
       {},
       1},
      {"each p one more",
       "so gave up now\n",
       repeat(kRight, 4) + "ppp" + kEnter,
       "gave up now",
       {},
       1},
      {"no further than the words join", "gave up, now\n", "pppp" + kEnter, "gave up", {}, 1},
      {"into the next line", "we gave\nup\n", repeat(kRight, 3) + "p" + kEnter, "gave up", {}, 1},
      {"a move forgets it and moves",
       "gave up\n",
       "p" + repeat(kRight, 5) + kEnter,
       "up",
       {"gave up"},
       1},
      {"p on no word selects nothing", " gave up\n", "p" + kEnter, "", {}, 1},
  };
  for (const Case& c : cases) {
    Session session;
    session.run(c.text, c.keys);
    ASSERT_EQ(session.words.size(), 1u) << c.what;
    EXPECT_EQ(session.words[0], c.word) << c.what;
    EXPECT_EQ(session.places[0].phrases, c.phrases) << c.what;
    EXPECT_EQ(session.places[0].line, c.line) << c.what;
    EXPECT_EQ(session.shown(2), c.text.substr(0, c.text.find('\n'))) << c.what << ": no mark left";
  }
}

TEST_F(BrowserTest, TheSelectionIsMarkedAndNamedOnTheBottomRow) {
  const uint8_t marked = make_attr(Colour::kBlack, Colour::kCyan);
  lines.load("so gave up now\n");
  f.device.type(repeat(kRight, 3) + "pp");
  f.device.type_after(
      [&] {
        const Screen& s = f.video.screen();
        EXPECT_EQ(s.at(3, 2).attr, marked);
        EXPECT_EQ(s.at(13, 2).attr, marked);
        EXPECT_NE(s.at(2, 2).attr, marked);
        EXPECT_NE(s.at(7, 2).attr, marked);  // the blank between two words
        EXPECT_EQ(f.row(24, 0, 16), " \x8b\xe5: gave up now");
      },
      kF1);
  browse_loaded();
}

TEST_F(BrowserTest, TheReadingInContextGoesWithTheWord) {
  reading_of = [](std::string_view word, const std::string& sentence) -> std::optional<char> {
    if (word == "Run" && sentence == "Run home.") return 'v';
    return std::nullopt;
  };
  run("Run home.\n", kEnter + repeat(kRight, 4) + kEnter);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].reading, 'v');
  EXPECT_EQ(places[1].reading, std::nullopt);
}

TEST(BrowserFindTest, MoreKeysFindTheirWay) {
  const std::string kHome = "\x1b[H";
  const std::string kEnd = "\x1b[F";
  const struct {
    const char* name;
    int lines;
    std::string keys;
    std::string top;
    int cursor_x, cursor_y;
  } cases[] = {
      {"End shows the last page", 40, kEnd, "line 24", 0, 18},
      {"End on a short text", 5, kEnd, "line 1", 0, 6},
      {"Home after End", 40, kEnd + kHome, "line 1", 0, 2},
      {"g and G", 40, "G" + repeat(kRight, 3) + "g", "line 1", 3, 2},
      {"a line number", 40, "30g", "line 24", 0, 8},
      {"a line number in the window moves the cursor only", 40, "5G", "line 1", 0, 6},
      {"a line number past the end", 40, "999g", "line 24", 0, 18},
      {"digits before another key are forgotten", 40, "3" + kDown, "line 1", 0, 3},
      {"search forward", 40, "/ 3\r", "line 1", 4, 4},
      {"n again, N back", 40, "/ 3\rnnN", "line 24", 4, 8},
      {"search backward from the end", 40, kEnd + "\\ne 2\r", "line 24", 2, 7},
      {"an empty search repeats the last", 40, "/ 3\r/\r", "line 24", 4, 8},
      {"not found stays", 40, "/zzz\r", "line 1", 0, 2},
      {"Escape leaves the search", 40, "/ 3\x1b", "line 1", 0, 2},
  };
  for (const auto& c : cases) {
    Session s;
    s.run(numbered(c.lines), c.keys);
    EXPECT_EQ(s.shown(2), c.top) << c.name;
    EXPECT_EQ(s.f.video.screen().cursor_x(), c.cursor_x) << c.name;
    EXPECT_EQ(s.f.video.screen().cursor_y(), c.cursor_y) << c.name;
  }
}

TEST_F(BrowserTest, KeyCodesAndTheirAliasesKeepTheirMeaning) {
  // Capitals and signs act as the keys whose codes they are; Home and End's
  // codes typed as G and O are no aliases.
  run(numbered(40), "PPHQIMK;");
  EXPECT_EQ(f.video.screen().cursor_y(), 3);
  EXPECT_EQ(f.video.screen().cursor_x(), 0);
  EXPECT_EQ(shown(2), "line 1");
  EXPECT_EQ(f.row(24, 0, 7), " Home/g");  // the bottom row lists the other keys
}

TEST_F(BrowserTest, MatchIsHighlighted) {
  run("alpha beta\n", "/beta\r");
  EXPECT_EQ(f.video.screen().at(6, 2).attr, make_attr(Colour::kBlack, Colour::kYellow));
  EXPECT_EQ(f.video.screen().at(9, 2).attr, make_attr(Colour::kBlack, Colour::kYellow));
  EXPECT_EQ(f.video.screen().at(10, 2).attr, kNormalAttr);
}

TEST_F(BrowserTest, SearchFarRightShiftsTheText) {
  run(std::string(150, ' ') + "far\n", "/far\r");
  EXPECT_EQ(f.video.screen().cursor_x(), 78);
  EXPECT_EQ(f.row(2, 78, 2), "fa");
}

TEST_F(BrowserTest, ResizeKeepsTheCursorOnItsLine) {
  lines.load(numbered(60));
  f.device.type(repeat(kDown, 16) + kPgDn);  // line 34 on row 18
  f.device.resize(100, 15);                  // 7 text rows
  f.device.type(kRight);
  f.device.resize(60, 15);  // too small: keys are dropped
  f.device.type(kDown);
  f.device.resize(80, 25);
  f.device.type(kF1);
  browse_loaded();
  EXPECT_EQ(counter(), " line   34 /   60");
  EXPECT_EQ(shown(2), "line 28");
  EXPECT_EQ(f.video.screen().cursor_y(), 8);
  EXPECT_EQ(f.video.screen().cursor_x(), 1);
  EXPECT_EQ(f.row(24, 0, 7), " Home/g");
}

TEST_F(BrowserTest, CtrlZSuspendsAndCtrlCEnds) {
  lines.load(numbered(40));
  f.device.type(kDown + "\x1a" + kDown);
  f.device.type("\x03" + kDown);
  EXPECT_THROW(browse_loaded(), Interrupted);
  EXPECT_EQ(f.device.suspends, 1);
  EXPECT_EQ(counter(), " line    3 /   40");  // drawn again after the suspension
}

TEST_F(BrowserTest, UnknownWordsAreMarkedAndTabFindsThem) {
  lines.load("apple quokka\nzebra\n");
  Text t(lines);
  BrowseSources sources;
  sources.look_up_word = [](std::string*, const WordPlace&) { return false; };
  sources.read_known = [](KnownWords* known) {
    const std::string raw = full_dictionary({"apple:x"});
    known->take(raw, build_index(raw));
  };
  f.device.type("u\t\t\x1b[Z" + kF1);
  browse(f.video, con, t, sources);
  const uint8_t cyan = make_attr(Colour::kCyan, Colour::kBlack);
  EXPECT_EQ(f.video.screen().at(0, 2).attr, kNormalAttr);
  EXPECT_EQ(f.video.screen().at(6, 2).attr, cyan);
  EXPECT_EQ(f.video.screen().at(0, 3).attr, cyan);
  EXPECT_EQ(f.video.screen().cursor_x(), 6);  // Tab, Tab, Shift-Tab
  EXPECT_EQ(f.video.screen().cursor_y(), 2);
}

TEST_F(BrowserTest, TabBeforeTheCensusLooksAtSoManyLines) {
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "apple\n";
  lines.load(text + "quokka\n");
  Text t(lines);
  const WordCensus never_done(nullptr, WordBytes::kShiftJis);
  BrowseSources sources;
  sources.look_up_word = [](std::string*, const WordPlace&) { return false; };
  sources.read_known = [](KnownWords* known) {
    const std::string raw = full_dictionary({"apple:x"});
    known->take(raw, build_index(raw));
  };
  sources.census = &never_done;
  f.device.type("\t");
  f.device.type_after([this] { EXPECT_NE(f.row(24).find("\x90\x94\x82\xa6"), std::string::npos); },
                      kF1);  // "数え": still counting
  browse(f.video, con, t, sources);
  EXPECT_EQ(f.video.screen().cursor_y(), 2);  // the cursor stays
}

TEST(BrowserGlossTest, EachLineHasItsGlossRowAndThePageHalfTheLines) {
  const std::string kEnd = "\x1b[F";
  const struct {
    const char* name;
    int lines;
    std::string keys;
    std::string top;    // row 2
    std::string gloss;  // row 3, under it
    std::string last;   // row 16, the page's last line
    std::string spare;  // row 18, below the page
    int cursor_y;
    std::string counter;
  } cases[] = {
      {"r", 40, "r", "line 1", "gyou", "line 8", "", 2, " line    1 /   40"},
      {"Down at the page's last line scrolls one line", 40, "r" + repeat(kDown, 8), "line 2",
       "gyou", "line 9", "", 16, " line    9 /   40"},
      {"Up on the top row scrolls back", 40, "r" + kPgDn + kUp, "line 8", "gyou", "line 15", "", 2,
       " line    8 /   40"},
      {"PgDn, PgUp", 40, "r" + kPgDn + kPgDn + kPgUp, "line 9", "gyou", "line 16", "", 2,
       " line    9 /   40"},
      {"a short last page", 10, "r" + kPgDn, "line 9", "gyou", "", "", 4, " line   10 /   10"},
      {"End", 40, "r" + kEnd, "line 33", "gyou", "line 40", "", 16, " line   40 /   40"},
      {"a line below the half page stays in the window", 40, repeat(kDown, 12) + "r", "line 6",
       "gyou", "line 13", "", 16, " line   13 /   40"},
      {"a line number", 40, "r30g", "line 30", "gyou", "line 37", "", 2, " line   30 /   40"},
      {"r again: a line a row", 40, "rr", "line 1", "line 2", "line 15", "line 17", 2,
       " line    1 /   40"},
  };
  for (const auto& c : cases) {
    Session s;
    s.entries = {"line:gyou"};
    s.run(numbered(c.lines), c.keys);
    EXPECT_EQ(s.shown(2), c.top) << c.name;
    EXPECT_EQ(s.shown(3), c.gloss) << c.name;
    EXPECT_EQ(s.shown(16), c.last) << c.name;
    EXPECT_EQ(s.shown(18), c.spare) << c.name;
    EXPECT_EQ(s.f.video.screen().cursor_y(), c.cursor_y) << c.name;
    EXPECT_EQ(s.counter(), c.counter) << c.name;
  }
}

TEST(BrowserGlossTest, TheCursorFindsWordsInTheWidenedLine) {
  // "an" glossed "hitotsu" pushes "ox" from column 3 to column 8.
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> words;
    int cursor_x;
  } cases[] = {
      {"a pushed word", "r" + repeat(kRight, 8) + kEnter, {"ox"}, 8},
      {"a blank of the layout holds none", "r" + repeat(kRight, 5) + kEnter, {""}, 5},
      {"search", "r/ox\r" + kEnter, {"ox"}, 8},
      {"the next unknown word", "ru\t" + kEnter, {"yak"}, 11},
      {"r keeps the cursor on its byte", repeat(kRight, 3) + "r" + kEnter, {"ox"}, 8},
      {"and back", "r" + repeat(kRight, 8) + "r" + kEnter, {"ox"}, 3},
  };
  for (const auto& c : cases) {
    Session s;
    s.entries = {"an:hitotsu", "ox:ushi"};
    s.run("an ox yak\n", c.keys);
    EXPECT_EQ(s.words, c.words) << c.name;
    EXPECT_EQ(s.f.video.screen().cursor_x(), c.cursor_x) << c.name;
  }
}

TEST_F(BrowserTest, GlossRowColoursAndMarksFollowTheLayout) {
  entries = {"an:hitotsu", "ox:ushi"};
  run("an ox yak\n", "ru/ox\r");
  EXPECT_EQ(shown(2), "an      ox yak");
  EXPECT_EQ(shown(3), "hitotsu ushi");
  const Screen& screen = f.video.screen();
  EXPECT_EQ(screen.at(8, 3).attr, make_attr(Colour::kGreen, Colour::kBlack));
  EXPECT_EQ(screen.at(8, 2).attr, make_attr(Colour::kBlack, Colour::kYellow));  // the match
  EXPECT_EQ(screen.at(11, 2).attr, make_attr(Colour::kCyan, Colour::kBlack));   // unknown yak
  EXPECT_EQ(f.row(23, 75, 5), " r-\x96\xf3");  // "r-訳" while the gloss line is on
}

TEST_F(BrowserTest, AWordTheReaderKnowsHasNoGloss) {
  entries = {"an:hitotsu", "ox:ushi"};
  reader_knows = [](std::string_view word) { return word == "an"; };
  run("an ox\n", "r");
  EXPECT_EQ(shown(2), "an ox");
  EXPECT_EQ(shown(3), "   ushi");
}

TEST_F(BrowserTest, GlossLinesFollowAResize) {
  entries = {"line:gyou"};
  lines.load(numbered(60));
  f.device.type("r" + repeat(kDown, 7));  // line 8 on row 16
  f.device.resize(100, 15);               // 7 text rows: three lines
  f.device.type(kF1);
  browse_loaded();
  EXPECT_EQ(counter(), " line    8 /   60");
  EXPECT_EQ(shown(2), "line 6");
  EXPECT_EQ(shown(7), "gyou");
  EXPECT_EQ(shown(8), "");
  EXPECT_EQ(f.video.screen().cursor_y(), 6);
}

TEST_F(BrowserTest, EmptyTextShowsNothingAndKeysDoNothing) {
  run("", kDown + kPgDn + kUp + kPgUp + kRight + kEnter);
  // No line is under the cursor: the counter counts none.
  EXPECT_EQ(counter(), " line    0 /    0");
  EXPECT_EQ(f.row(2, 0, 3), "   ");
  EXPECT_EQ(words, (std::vector<std::string>{""}));
}

TEST_F(BrowserTest, OneEmptyLineIsALine) {
  run("\n", kDown);
  EXPECT_EQ(counter(), " line    1 /    1");
}

TEST_F(BrowserTest, NumbersTakeAsManyColumnsAsTheLineCount) {
  // The number under the cursor never runs into the count, nor leaves digits behind.
  run(numbered(123456), kDown + kUp);
  EXPECT_EQ(f.row(0, 50, 21), " line      1 / 123456");
}

}  // namespace
}  // namespace kvt
