#include "common/line_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/testing.h"
#include "common/utf8.h"

namespace kvt {
namespace {

// A file with the given bytes, removed at the end of the test.
std::vector<std::string> read_all_lines(const std::string& bytes) {
  TempFile file(bytes);
  LineReader reader(file.fd());
  std::vector<std::string> lines;
  std::string line;
  std::string_view piece;
  while (reader.next(&piece)) {
    EXPECT_FALSE(piece.empty());
    EXPECT_LE(piece.size(), kTabWidth * kBlockSize);  // a long line comes in pieces
    line.append(piece);
    if (line.back() == '\n') lines.push_back(std::exchange(line, {}));
  }
  EXPECT_TRUE(line.empty());
  EXPECT_FALSE(reader.failed());
  return lines;
}

std::vector<std::string> stored_lines(const std::string& bytes) {
  LineStore store;
  store.load(bytes);
  std::vector<std::string> lines;
  for (size_t i = 0; i < store.size(); ++i) lines.emplace_back(store.line(i));
  return lines;
}

struct Case {
  const char* what;
  std::string file;
  std::vector<std::string> lines;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"empty file", "", {}},
      {"blank lines", "\n\n", {"\n", "\n"}},
      {"CR LF and stray CR dropped", "ab\r\nc\rd\r\n", {"ab\n", "cd\n"}},
      {"last line without newline", "one\ntwo", {"one\n", "two\n"}},
      {"only CRs behind the last newline", "one\n\r\r", {"one\n"}},
      {"Ctrl-Z ends the text", "one\ntw\x1aignored\nmore\n", {"one\n", "tw\n"}},
      {"NUL is an ordinary byte", std::string("a\0b\nc\n", 6), {std::string("a\0b\n", 4), "c\n"}},
      {"high bytes kept", "\xff\x82\xa0\n", {"\xff\x82\xa0\n"}},
      {"tab stops every 4 columns on every line",
       "\tx\nab\tc\na\t\tb\nabcd\te\nthen\tdone\n",
       {"    x\n", "ab  c\n", "a       b\n", "abcd    e\n", "then    done\n"}},
      {"tab after a dropped CR counts columns without it", "a\r\tb\n", {"a   b\n"}},
  };
  return all;
}

TEST(LineStoreTest, ReaderAndStoreAgreeOnEveryCase) {
  for (const Case& c : cases()) {
    EXPECT_EQ(read_all_lines(c.file), c.lines) << c.what;
    EXPECT_EQ(stored_lines(c.file), c.lines) << c.what;
  }
}

TEST(LineStoreTest, TabStopsOfAUtf8TextCountCharacters) {
  // "café" is 5 bytes but 4 characters; "日" 3 bytes, one character.
  const std::string text = "caf\xc3\xa9\tx\n\xe6\x97\xa5\ty\n";
  TempFile file(std::string(kBlockSize, 'a') + "\n" + text);
  LineReader reader(file.fd(), TabColumns::kCharacters);
  std::string all;
  std::string_view piece;
  while (reader.next(&piece)) all.append(piece);
  EXPECT_EQ(all.substr(kBlockSize + 1), "caf\xc3\xa9    x\n\xe6\x97\xa5   y\n");
  // A byte order mark takes no column.
  TempFile marked(
      "\xef\xbb\xbf"
      "The\tbaker\n");
  LineReader bom(marked.fd(), TabColumns::kCharacters);
  ASSERT_TRUE(bom.next(&piece));
  EXPECT_EQ(piece,
            "\xef\xbb\xbf"
            "The baker\n");
}

TEST(LineStoreTest, PiecesOfAUtf8TextNeverCutACharacter) {
  // A character of 2, 3 and 4 bytes cut by the end of the first block after
  // each of its bytes, with a tab behind it or none, and one that the end of
  // the text cuts. Read as bytes, the pieces would end inside it.
  const std::string characters[] = {"\xc3\xaf", "\xe6\x9c\xac", "\xf0\x9f\x98\x80"};
  for (const std::string& c : characters) {
    for (size_t before = 1; before < c.size(); ++before) {
      for (const std::string behind : {"ve book\n", "ve\tbook\n", ""}) {
        const std::string text = std::string(kBlockSize - before, 'a') + c + behind;
        TempFile file(text);
        for (const Tabs tabs : {Tabs::kExpanded, Tabs::kLeftIn}) {
          LineReader reader(file.fd(), TabColumns::kCharacters, tabs);
          std::string all;
          std::string_view piece;
          while (reader.next(&piece)) {
            EXPECT_EQ(utf8_cut_tail(piece), 0U) << c.size() << " bytes, " << before << " before";
            all.append(piece);
          }
          std::string expected = text;
          if (behind.empty()) expected += "\n";
          if (tabs == Tabs::kExpanded && behind.find('\t') != std::string::npos) {
            // The character takes one column, as each of the letters around it.
            const size_t width = static_cast<size_t>(kTabWidth);
            const size_t column = (kBlockSize - before + 1 + 2) % width;
            expected.replace(expected.find('\t'), 1, std::string(width - column, ' '));
          }
          EXPECT_EQ(all, expected) << c.size() << " bytes, " << before << " before";
          ::lseek(file.fd(), 0, SEEK_SET);
        }
      }
    }
  }
}

TEST(LineStoreTest, TabbedLinesExpandAsTheirColumnsSay) {
  // Tabs at every place of a 16-byte block, in runs, and near the end of
  // the text, where fewer than 16 bytes are left to read; the first line
  // begins at each column of a tab stop.
  std::string text;
  for (size_t i = 0; i < 60; ++i) {
    text += std::string(i % 19, 'a') + "\t" + std::string(i % 5, 'b') + std::string(i % 3, '\t') +
            std::string(i % 23, 'c') + "\n";
  }
  text += "\tend\t";
  for (size_t column = 0; column < kTabWidth; ++column) {
    std::string expected;
    size_t at = column;
    for (size_t from = 0, lf; from < text.size(); from = lf + 1) {
      lf = std::min(text.find('\n', from), text.size());
      expand_tabs(std::string_view(text).substr(from, lf - from), at, &expected);
      if (lf < text.size()) expected += '\n';
      at = 0;
    }
    LineReader reader(text, column, TabColumns::kBytes);
    std::string read;
    for (std::string_view piece; reader.next(&piece);) read.append(piece);
    EXPECT_EQ(read, expected) << "first column " << column;
  }
}

TEST(LineStoreTest, LinesLongerThanAReadBlock) {
  std::string longline(3 << 20, 'x');
  // Tabs keep their stops across the pieces of a long line.
  std::string file =
      longline + "\r\n" + "\t" + longline + "\nab\tc" + std::string(kBlockSize, 'y') + "\tz\nend";
  std::vector<std::string> lines = read_all_lines(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], longline + "\n");
  EXPECT_EQ(lines[1], "    " + longline + "\n");
  std::string third = "ab  c" + std::string(kBlockSize, 'y');
  third += std::string(4 - third.size() % 4, ' ') + "z\n";
  EXPECT_EQ(lines[2], third);
  EXPECT_EQ(lines[3], "end\n");
}

TEST(LineStoreTest, FilereadLoadsFromDescriptor) {
  TempFile file("a\tb\r\nlast");
  LineStore store;
  std::string err;
  ASSERT_TRUE(store.fileread(file.fd(), &err));
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.line(0), "a   b\n");
  EXPECT_EQ(store.line(1), "last\n");
}

TEST(LineStoreTest, FindsAnyLineOfALargeFile) {
  std::string raw;
  for (int i = 0; i < 100000; ++i) raw += std::to_string(i) + (i % 7 == 0 ? "\t.\n" : " line\n");
  TempFile file(raw);
  LineStore t;
  std::string err;
  ASSERT_TRUE(t.fileread(file.fd(), &err));
  ASSERT_EQ(t.size(), 100000u);
  for (size_t i : {99999u, 0u, 54321u, 54322u, 54320u, 7u, 1u, 70000u}) {
    const std::string want = std::to_string(i) + (i % 7 == 0 ? " " : " line\n");
    EXPECT_EQ(std::string(t.line(i)).substr(0, want.size()), want) << i;
  }
  // Walking back line by line, as a search backward does, across block starts.
  for (size_t i = 20000; i-- > 0;) {
    const std::string want = std::to_string(i) + (i % 7 == 0 ? " " : " line\n");
    ASSERT_EQ(std::string(t.line(i)).substr(0, want.size()), want) << i;
  }
}

TEST(LineStoreTest, LinesCanBeReadWhileTheCountGoesOn) {
  // Many blocks, a Ctrl-Z far behind the start: the first lines are there at
  // once, the count so far never passes the final one, and has() answers for
  // lines beyond the count so far by waiting for it.
  std::string raw;
  for (int i = 0; i < 400000; ++i) raw += "line " + std::to_string(i) + "\n";
  raw += "last\x1a" + std::string(1 << 20, '\n');
  LineStore store;
  store.load(raw);
  ASSERT_TRUE(store.has(0));
  EXPECT_EQ(store.line(0), "line 0\n");
  const size_t seen = store.known();
  EXPECT_LE(seen, 400001u);
  EXPECT_TRUE(store.has(400000));
  EXPECT_EQ(store.line(400000), "last\n");
  EXPECT_EQ(store.line(123456), "line 123456\n");
  EXPECT_FALSE(store.has(400001));
  EXPECT_TRUE(store.counted());
  EXPECT_EQ(store.size(), 400001u);
  EXPECT_EQ(store.known(), 400001u);
}

TEST(LineStoreTest, ATextTakenBeforeItsCountEndsStopsTheCount) {
  LineStore store;
  for (int round = 0; round < 3; ++round) {
    store.load(std::string(64 << 20, '\n'));  // replaced, or dropped at the end, while counted
  }
  store.load("a\nb");
  EXPECT_EQ(store.size(), 2u);
}

}  // namespace
}  // namespace kvt
