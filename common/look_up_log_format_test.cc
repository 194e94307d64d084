#include "common/look_up_log_format.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// "こんにちは" and "クオッカ" in Shift-JIS; the second byte of "ソ" is a backslash.
constexpr std::string_view kHello = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
constexpr std::string_view kQuokka =
    "\x83N\x83I\x83"
    "b\x83J";
constexpr std::string_view kSo = "\x83\x5c";

struct ParseCase {
  std::string line;
  LogEvent event;
  std::string word;
  std::optional<std::string> japanese;
  std::optional<std::string> file;  // and line and sentence, when given
  uint64_t line_number;
  std::string sentence;
};

TEST(LookUpLogFormatTest, ReadsEveryKindOfLine) {
  const std::string stamp = "2026-12-20 13:05:12 ";
  const ParseCase cases[] = {
      {stamp + "found hello : " + std::string(kHello) + "\tstory.txt\t12\t\"Hello,\" he said.",
       LogEvent::kFound, "hello", std::string(kHello), "story.txt", 12, "\"Hello,\" he said."},
      {stamp + "missing quokka\tstory.txt\t14\tA quokka smiled.\r", LogEvent::kMissing, "quokka",
       std::nullopt, "story.txt", 14, "A quokka smiled."},
      {stamp + "registered quokka : " + std::string(kQuokka) + "\tdir/a b.txt\t1\t",
       LogEvent::kRegistered, "quokka", std::string(kQuokka), "dir/a b.txt", 1, ""},
      // The sentence is the rest of the line, TABs and a Shift-JIS trail byte that reads as
      // a backslash included.
      {stamp + "changed hello : x\ts.txt\t3\ta\tb " + std::string(kSo), LogEvent::kChanged, "hello",
       "x", "s.txt", 3, "a\tb " + std::string(kSo)},
      // Old lines: no place.
      {stamp + "found hello : " + std::string(kHello) + "\r", LogEvent::kFound, "hello",
       std::string(kHello), std::nullopt, 0, ""},
      {stamp + "missing quokka", LogEvent::kMissing, "quokka", std::nullopt, std::nullopt, 0, ""},
      // An entry with an empty Japanese side, and a Japanese side holding the mark.
      {stamp + "found its : ", LogEvent::kFound, "its", "", std::nullopt, 0, ""},
      {stamp + "found ratio : 1 : 2", LogEvent::kFound, "ratio", "1 : 2", std::nullopt, 0, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    LogRecord r;
    ASSERT_TRUE(parse_log_line(c.line, &r).ok()) << parse_log_line(c.line, &r).message();
    EXPECT_EQ(r.stamp, "2026-12-20 13:05:12");
    EXPECT_EQ(r.event, c.event);
    EXPECT_EQ(r.word, c.word);
    EXPECT_EQ(r.japanese, c.japanese);
    ASSERT_EQ(r.place.has_value(), c.file.has_value());
    if (!r.place) continue;
    EXPECT_EQ(r.place->file, *c.file);
    EXPECT_EQ(r.place->line, c.line_number);
    EXPECT_EQ(r.place->sentence, c.sentence);
  }
}

TEST(LookUpLogFormatTest, NamesWhatIsWrongWithABadLine) {
  const struct {
    std::string line;
    std::string cause;
  } cases[] = {
      {"", "no time stamp (YYYY-MM-DD HH:MM:SS) at its start"},
      {"2026-12-20 13:05 found a : b", "no time stamp (YYYY-MM-DD HH:MM:SS) at its start"},
      {"2026-12-2x 13:05:12 found a : b", "no time stamp (YYYY-MM-DD HH:MM:SS) at its start"},
      {"2026-12-20 13:05:12", "no time stamp (YYYY-MM-DD HH:MM:SS) at its start"},
      {"2026-12-20 13:05:12 looked a : b", "unknown event \"looked\""},
      {"2026-12-20 13:05:12 found", "no single word behind \"found\""},
      {"2026-12-20 13:05:12 found  : b", "no single word behind \"found\""},
      {"2026-12-20 13:05:12 found two words : b", "no single word behind \"found\""},
      {"2026-12-20 13:05:12 found hello", "no Japanese side behind \" : \""},
      {"2026-12-20 13:05:12 registered hello\ts\t1\tx", "no Japanese side behind \" : \""},
      {"2026-12-20 13:05:12 missing hello : b", "a missing word with a Japanese side"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt",
       "the place needs a file, a line and a sentence, separated by TABs"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt\t12",
       "the place needs a file, a line and a sentence, separated by TABs"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt\tx1\tS",
       "the line number \"x1\" is no number from 1 up"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt\t0\tS",
       "the line number \"0\" is no number from 1 up"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt\t\tS",
       "the line number \"\" is no number from 1 up"},
      {"2026-12-20 13:05:12 found a : b\tstory.txt\t99999999999999999999\tS",
       "the line number \"99999999999999999999\" is no number from 1 up"},
  };
  for (const auto& c : cases) {
    LogRecord r;
    const Status s = parse_log_line(c.line, &r);
    EXPECT_FALSE(s.ok()) << c.line;
    EXPECT_EQ(s.message(), c.cause) << c.line;
  }
}

TEST(LookUpLogFormatTest, WrittenLinesReadBackAsTheirFields) {
  // Line breaks and TABs inside a field would cut the line or move the fields.
  const struct {
    LogRecord record;
    std::string line;
    LogRecord read;  // what the line reads back as
  } cases[] = {
      {{"2026-12-20 13:05:12", LogEvent::kFound, "hello", kHello,
        LogPlace{"story.txt", 12, "\"Hello,\" he said."}},
       "2026-12-20 13:05:12 found hello : " + std::string(kHello) +
           "\tstory.txt\t12\t\"Hello,\" he said.",
       {"2026-12-20 13:05:12", LogEvent::kFound, "hello", kHello,
        LogPlace{"story.txt", 12, "\"Hello,\" he said."}}},
      {{"2026-12-20 13:05:20", LogEvent::kMissing, "quokka", std::nullopt, std::nullopt},
       "2026-12-20 13:05:20 missing quokka",
       {"2026-12-20 13:05:20", LogEvent::kMissing, "quokka", std::nullopt, std::nullopt}},
      {{"2026-12-20 13:06:02", LogEvent::kChanged, "hello", "a\tb\r\n",
        LogPlace{"my\tstory\n.txt", 7, "one\ttwo\r\nthree"}},
       "2026-12-20 13:06:02 changed hello : a b  \tmy story .txt\t7\tone\ttwo  three",
       {"2026-12-20 13:06:02", LogEvent::kChanged, "hello", "a b  ",
        LogPlace{"my story .txt", 7, "one\ttwo  three"}}},
  };
  for (const auto& c : cases) {
    const std::string line = format_log_line(c.record);
    EXPECT_EQ(line, c.line);
    LogRecord r;
    ASSERT_TRUE(parse_log_line(line, &r).ok()) << line;
    EXPECT_EQ(r.stamp, c.read.stamp);
    EXPECT_EQ(r.event, c.read.event);
    EXPECT_EQ(r.word, c.read.word);
    EXPECT_EQ(r.japanese, c.read.japanese);
    ASSERT_EQ(r.place.has_value(), c.read.place.has_value());
    if (!r.place) continue;
    EXPECT_EQ(r.place->file, c.read.place->file);
    EXPECT_EQ(r.place->line, c.read.place->line);
    EXPECT_EQ(r.place->sentence, c.read.place->sentence);
  }
}

}  // namespace
}  // namespace kvt
