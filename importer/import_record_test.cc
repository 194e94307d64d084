#include "importer/import_record.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(ImportRecordTest, TellsADamagedRecordFromAWholeOne) {
  const struct {
    std::string name;
    std::string raw;
    std::string damage;
  } cases[] = {
      {"empty", "", ""},
      {"comment only", "# The lines kvtimport wrote\r\n", ""},
      {"CR LF lines", "# comment\r\nbook:\x96\x7b\r\ngo:\x8d\x73\x82\xad\r\n", ""},
      {"LF lines and an older two-line comment", "# one\n# two\nbook:X\n", ""},
      {"cut in an entry", "# comment\r\nbook:X\r\ngo:Y", "its last line is cut"},
      {"cut in its line end", "# comment\r\nbook:X\r", "its last line is cut"},
      {"a line that is no entry", "# comment\r\nbook:X\r\nbook\r\n", "line 3 is no entry line"},
      {"an empty line", "# comment\r\n\r\nbook:X\r\n", "line 2 is no entry line"},
      {"binary bytes", std::string("\x00\x91\xff:\x01\n", 6), "line 1 is no entry line"},
      {"a Ctrl-Z", "# comment\r\n\x1a", "line 2 is no entry line"},
      {"sense lines", "# comment\r\nleft:X\r\nleft/d:Y\r\nleft/*:X\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(record_damage(c.raw), c.damage) << c.name;
}

}  // namespace
}  // namespace kvt
