#include "converter/divide.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(DivideTest, WordBoundsFromBlocksMatchTheByteByByteWay) {
  // Every byte value, each between runs of word characters of every length
  // up to a block and more, so that each edge falls at every place of a block.
  std::string text;
  for (int c = 0; c < 256; ++c) {
    text += std::string(static_cast<size_t>(c % 19), static_cast<char>('a' + c % 26));
    text += static_cast<char>(c);
    text += std::string(static_cast<size_t>(c % 7), static_cast<char>('0' + c % 10));
  }
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end; ++p) {
    for (bool word : {true, false}) {
      ASSERT_EQ(internal::find_in_blocks(p, end, word), internal::find_portable(p, end, word))
          << "at " << (p - text.data()) << (word ? ", a word start" : ", a word end");
    }
  }
  EXPECT_EQ(find_word_start(text.data(), text.data()), text.data());  // nothing to look at
}

}  // namespace
}  // namespace kvt
