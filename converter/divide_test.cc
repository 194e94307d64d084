#include "converter/divide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kvt {
namespace {

std::vector<std::string> tokens(std::string_view line) {
  std::vector<std::string> out;
  divide(line, [&](std::string_view token) { out.emplace_back(token); });
  return out;
}

TEST(DivideTest, Tokens) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases = {
      {"Hello, world.\n", {"Hello", ",", " ", "world", ".", ""}},
      {"I am\n", {"I", " ", "am"}},
      {"\n", {""}},
      {"  \n", {" ", " ", ""}},
      {"abc123 3rd\n", {"abc123", " ", "3rd"}},
      {"e-mail_x\n", {"e", "-", "mail", "_", "x"}},
      {std::string("a\0b\n", 4), {"a", std::string(1, '\0'), "b"}},
      // Every byte from 0x80 on is a token; an ASCII letter as second byte joins a word.
      {"\x82\x60"
       "bc\x81\x5c\n",
       {"\x82", "\x60", "bc", "\x81", "\x5c", ""}},
      {"x\x83"
       "Ay\n",
       {"x", "\x83", "Ay"}},
      // A piece of a line without its newline.
      {"cut wo", {"cut", " ", "wo"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.line), c.tokens) << c.line;
}

TEST(DivideTest, JoinedTokensGiveBackTheLine) {
  std::string line;
  for (int i = 0; i < 2000; ++i) line += (i % 7 == 0) ? "\t.," : "word";
  line += '\n';
  std::string joined;
  for (const std::string& t : tokens(line)) joined += t;
  EXPECT_EQ(joined + "\n", line);
}

// The runs of word characters in [begin, end) as a byte-by-byte walk finds them.
std::vector<std::pair<size_t, size_t>> runs_byte_by_byte(const char* begin, const char* end) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (const char* p = begin; p < end;) {
    if (!is_word_char(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    const char* start = p;
    while (p < end && is_word_char(static_cast<unsigned char>(*p))) ++p;
    runs.emplace_back(start - begin, p - start);
  }
  return runs;
}

template <typename Scanner>
std::vector<std::pair<size_t, size_t>> runs_of(const char* begin, const char* end,
                                               const char* readable_end = nullptr) {
  std::vector<std::pair<size_t, size_t>> runs;
  const std::string_view text(begin, static_cast<size_t>(end - begin));
  Scanner scanner(readable_end ? PaddedView(text, readable_end) : PaddedView::exact(text));
  for (WordRun run; scanner.next(&run);) runs.emplace_back(run.start - begin, run.length);
  return runs;
}

TEST(DivideTest, WordRunsFromMasksMatchTheByteByByteWay) {
  // Every byte value, each between runs of word characters of every length
  // up to a block and more, so that each edge falls at every place of a
  // block, for texts that begin at every byte and end at many.
  std::string text;
  for (int c = 0; c < 256; ++c) {
    text += std::string(static_cast<size_t>(c % 71), static_cast<char>('a' + c % 26));
    text += static_cast<char>(c);
    text += std::string(static_cast<size_t>(c % 7), static_cast<char>('0' + c % 10));
  }
  const char* const all = text.data();
  for (size_t from = 0; from < text.size(); from += 1 + from % 3) {
    for (size_t to : {from, from + 1, from + 63, from + 64, from + 65, from + 200, text.size()}) {
      to = std::min(to, text.size());
      const auto expected = runs_byte_by_byte(all + from, all + to);
      ASSERT_EQ((runs_of<BasicWordScanner<portable::word_mask64>>(all + from, all + to)), expected)
          << from << ".." << to;
#if defined(KVT_BYTE_KERNELS_SSE2)
      ASSERT_EQ((runs_of<BasicWordScanner<sse2::word_mask64>>(all + from, all + to)), expected)
          << from << ".." << to;
#endif
      // Word characters behind the end, read with the last block, are no part of a run.
      ASSERT_EQ((runs_of<WordScanner>(all + from, all + to, all + text.size())), expected)
          << from << ".." << to << " read on to the end";
    }
  }
}

}  // namespace
}  // namespace kvt
