#include "common/log_sentence.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvt {
namespace {

// The sentence around the word marked [word] in text, whose lines end with
// '\n'.
std::string sentence_of(const std::string& marked) {
  const size_t open = marked.find('[');
  const size_t close = marked.find(']');
  std::string text = marked;
  text.erase(close, 1);
  text.erase(open, 1);
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t end = text.find('\n', from);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(from, next - from));
    from = next;
  }
  long long i = 0;
  size_t at = open;
  while (at >= lines[static_cast<size_t>(i)].size()) at -= lines[static_cast<size_t>(i++)].size();
  const LineAt line_at = [&](long long k) -> std::optional<std::string> {
    if (k < 0 || static_cast<size_t>(k) >= lines.size()) return std::nullopt;
    return lines[static_cast<size_t>(k)];
  };
  return sentence_around(line_at, i, at, close - open - 1);
}

TEST(LogSentence, TheSentenceAroundTheWord) {
  const struct {
    std::string text;
    std::string sentence;
  } cases[] = {
      {"He came. \"[Hello],\" he said. Then he left.\n", "\"Hello,\" he said."},
      {"Who? [Me]! Yes.\n", "Me!"},
      // Across line ends, which become blanks, as tabs and CRs do.
      {"It was\tlate\r\nand [dark]\nthat night. Or\n", "It was late  and dark that night."},
      // A blank line ends it, as the text's ends do.
      {"Title\n  \nThe [sun] rose\n\nNext\n", "The sun rose"},
      {"[one] two", "one two"},
      // A dot inside a number is no end; one before a closing quote is.
      {"Pi is 3.14 or [so], he said.\n", "Pi is 3.14 or so, he said."},
      {"\"Stop.\" [Go] on.\n", "Go on."},
  };
  for (const auto& c : cases) EXPECT_EQ(sentence_of(c.text), c.sentence) << c.text;
}

TEST(LogSentence, ALongSentenceIsCutAroundTheWordAtACharacter) {
  // 朝 (two bytes) over and over, the word in the middle, no end.
  const std::string asa = "\x92\xa9";
  std::string half;
  for (int k = 0; k < 301; ++k) half += asa;
  const std::string sentence = sentence_of(half + " [sun] " + half + "\n");
  EXPECT_LE(sentence.size(), kMaxSentence);
  EXPECT_GE(sentence.size(), kMaxSentence - 1);
  const size_t word = sentence.find(" sun ");
  ASSERT_NE(word, std::string::npos);
  // Whole characters on both sides of the word.
  EXPECT_EQ(word % 2, 0u);
  EXPECT_EQ((sentence.size() - word - 5) % 2, 0u);
}

}  // namespace
}  // namespace kvt
