/*
 * Runs TextLines over short literal texts through load(), and over a file of 100000 lines through
 * fileread(). The first test compares whole texts in order. The second jumps about, so that lines
 * are found both from block checkpoints and from the line asked for last.
 */
#include "view/text_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace kvt {
namespace {

std::vector<std::string> all(TextLines& t) {
  std::vector<std::string> out;
  for (size_t i = 0; i < t.size(); ++i) out.emplace_back(t.line(i));
  return out;
}

TEST(TextLines, ReadsLikeTheLineStore) {
  const struct {
    const char* name;
    std::string raw;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"blank lines", "\n\n", {"\n", "\n"}},
      {"CR LF and bare CR dropped", "a\r\nb\rc\r\n", {"a\n", "bc\n"}},
      {"last line without newline", "a\nb", {"a\n", "b\n"}},
      {"Ctrl-Z ends the text",
       "a\nb\x1a"
       "c\nd\n",
       {"a\n", "b\n"}},
      {"tab stops every 4 on every line",
       "\tx\nab\tc\nabcd\te\n",
       {"    x\n", "ab  c\n", "abcd    e\n"}},
      {"NUL is ordinary", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const auto& c : cases) {
    TextLines t;
    t.load(c.raw);
    EXPECT_EQ(all(t), c.lines) << c.name;
  }
}

TEST(TextLines, FindsAnyLineOfALargeText) {
  std::string raw;
  for (int i = 0; i < 100000; ++i) raw += std::to_string(i) + (i % 7 == 0 ? "\t.\n" : " line\n");
  const std::string path = "/tmp/kvt_text_lines_test.txt";
  std::ofstream(path, std::ios::binary) << raw;
  TextLines t;
  std::string err;
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_TRUE(t.fileread(fd, &err));
  ::close(fd);
  std::remove(path.c_str());
  ASSERT_EQ(t.size(), 100000u);
  // 54322 follows 54321 and is found from it; 54320 lies before both, so the search restarts at a
  // block checkpoint.
  for (size_t i : {99999u, 0u, 54321u, 54322u, 54320u, 7u, 1u, 70000u}) {
    const std::string want = std::to_string(i) + (i % 7 == 0 ? " " : " line\n");
    EXPECT_EQ(std::string(t.line(i)).substr(0, want.size()), want) << i;
  }
}

}  // namespace
}  // namespace kvt
