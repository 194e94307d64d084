#include "view/console/screen_console.h"

#include <gtest/gtest.h>

#include "view/console/fake_device.h"

namespace kvt {
namespace {

class ScreenConsoleTest : public ::testing::Test {
 protected:
  FakeVideo f{10, 4};
  ScreenConsole con{&f.video};
  Screen& s() { return f.video.screen(); }
};

TEST_F(ScreenConsoleTest, AttributeStaysInForceAcrossCallsAndMoves) {
  f.video.go_xy(2, 1);
  con.print(0x71, "ab");
  f.video.go_xy(0, 2);
  con.print("c");
  con.set_attr(0x67);
  con.print("d");
  EXPECT_EQ(f.row(1, 2, 2), "ab");
  EXPECT_EQ(s().at(2, 1).attr, 0x71);
  EXPECT_EQ(s().at(0, 2).attr, 0x71);  // "c": red on white still
  EXPECT_EQ(s().at(1, 2).attr, 0x67);
  EXPECT_EQ(s().at(2, 2).attr, kNormalAttr);  // a cell not written keeps its own
}

TEST_F(ScreenConsoleTest, EraseToEndOfRowInTheAttributeInForceCursorStays) {
  con.print("abcdefghij");
  f.video.go_xy(3, 0);
  con.set_attr(0x77);
  con.erase_to_end();
  EXPECT_EQ(f.row(0), "abc       ");
  EXPECT_EQ(s().at(2, 0).attr, kNormalAttr);
  EXPECT_EQ(s().at(5, 0).attr, 0x77);
  EXPECT_EQ(s().cursor_x(), 3);
  EXPECT_EQ(s().cursor_y(), 0);
}

TEST_F(ScreenConsoleTest, OutputRunsOnToTheNextRow) {
  f.video.go_xy(8, 0);
  con.print("xyz");
  EXPECT_EQ(f.row(0, 8), "xy");
  EXPECT_EQ(f.row(1, 0, 1), "z");
  EXPECT_EQ(s().cursor_x(), 1);
  EXPECT_EQ(s().cursor_y(), 1);
}

TEST_F(ScreenConsoleTest, NoByteIsTakenForASequence) {
  con.print("\x1b[31mX\n");
  EXPECT_EQ(f.row(0, 0, 7), "\x1b[31mX\n");
  EXPECT_EQ(s().at(5, 0).attr, kNormalAttr);
  EXPECT_EQ(s().cursor_y(), 0);
}

TEST_F(ScreenConsoleTest, GetsEchoesAndBackspaceRemovesAWholeCharacter) {
  f.device.type(
      "a\xe3\x81\x82\xe3\x81\x84\x7f"
      "b\r");  // a, あ, い, Backspace, b, Enter
  const auto reply = con.gets(20);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply,
            "a\x82\xa0"
            "b");
  EXPECT_EQ(f.row(0, 0, 6),
            "a\x82\xa0"
            "b  ");
  EXPECT_EQ(s().cursor_x(), 4);
}

TEST_F(ScreenConsoleTest, GetsRefusesColonsControlsUnknownCharactersAndOverflow) {
  // ':' and '=' refused, Tab refused, an emoji refused, "abc" fits in 4 bytes,
  // "あ" would exceed it and is refused whole, "d" fills it, "e" is refused.
  f.device.type(
      ":=\tab\xf0\x9f\x98\x80"
      "c\xe3\x81\x82"
      "de\r");
  const auto reply = con.gets(4);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, "abcd");
  EXPECT_EQ(f.device.bells, 6);
}

TEST_F(ScreenConsoleTest, DoubleByteCharacterNeverStartsInTheLastColumn) {
  f.video.go_xy(9, 0);
  f.device.type("\xe3\x81\x82\x7f\r");
  const auto reply = con.gets(10);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, "");
  EXPECT_EQ(s().cursor_x(), 9);
  EXPECT_EQ(s().cursor_y(), 0);
}

TEST_F(ScreenConsoleTest, ADigitOnAnEmptyReplyTakesItsPick) {
  // Picks: "ab" and "あい" (Shift-JIS); the reply holds at most 5 bytes.
  const std::vector<std::string> picks = {"ab", "\x82\xa0\x82\xa2"};
  struct Case {
    const char* typed;
    std::string reply;
  } const cases[] = {
      {"1\r", "ab"},                // the first pick
      {"2\r", "\x82\xa0\x82\xa2"},  // a double-byte pick whole
      {"1c\r", "abc"},              // edited on behind the pick
      {"1\x7f\r", "a"},             // Backspace takes its last character
      {"3\r", "3"},                 // no third pick: typed
      {"x1\r", "x1"},               // behind other characters: typed
      {"0\r", "0"},                 // no pick has the number 0
      {"12\r", "ab2"},              // only the first digit picks
      {"x\x7f"
       "1\r",
       "ab"},  // the reply emptied again picks
      {"22\r",
       "\x82\xa0\x82\xa2"
       "2"},  // the second digit fills the room
      {"222\r",
       "\x82\xa0\x82\xa2"
       "2"},  // and no more fits
  };
  for (const Case& c : cases) {
    f.device.type(c.typed);
    f.video.go_xy(0, 1);
    EXPECT_EQ(con.gets(5, ScreenConsole::Input::kEntry, picks), c.reply) << c.typed;
  }
}

TEST_F(ScreenConsoleTest, APickLongerThanTheRoomIsCutAtACharacter) {
  f.device.type("1\r");
  EXPECT_EQ(con.gets(3, ScreenConsole::Input::kEntry, {"\x82\xa0\x82\xa2"}), "\x82\xa0");
}

TEST_F(ScreenConsoleTest, EndOfInputOnAnEmptyReplyDeclines) {
  for (const std::string& key :
       {std::string("\x04"), std::string("\x1a"), std::string("\x1b[17~")}) {
    f.device.type(key);
    EXPECT_FALSE(con.gets(10).has_value());
  }
  f.device.type("x\x04\r");  // not on a reply that holds text
  const auto reply = con.gets(10);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, "x");
}

TEST(ScreenConsoleReplyTest, ReplySurvivesANewScreen) {
  FakeVideo f;
  ScreenConsole con(&f.video);
  // The prompt stands on the bottom row but one, drawn again by a layer below.
  auto prompt = [&] {
    f.video.go_xy(0, f.video.bottom_row() - 1);
    con.print("> ");
  };
  const Video::Layer layer(f.video, [&](const Screen&) { prompt(); });
  prompt();
  f.device.type("ab");
  f.device.resize(90, 30);
  f.device.type("\bc\r");
  EXPECT_EQ(con.gets(20), "ac");
  EXPECT_EQ(f.row(28, 0, 5), "> ac ");
  EXPECT_EQ(f.video.screen().cursor_x(), 4);
}

}  // namespace
}  // namespace kvt
