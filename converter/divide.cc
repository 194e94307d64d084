#include "converter/divide.h"

#include <array>

namespace kvt {

namespace {

constexpr std::array<bool, 256> make_word_chars() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  return table;
}

constexpr std::array<bool, 256> kWordChars = make_word_chars();

}  // namespace

bool is_word_char(unsigned char c) { return kWordChars[c]; }

size_t divide(std::string_view line, std::vector<std::string_view>* sline) {
  sline->clear();
  size_t word_start = 0;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (kWordChars[c]) {
      if (!in_word) word_start = i;
      in_word = true;
      continue;
    }
    if (in_word) sline->push_back(line.substr(word_start, i - word_start));
    in_word = false;
    if (c == '\n') {
      // A line that does not end in a word ends in an empty token.
      if (i == 0 || !kWordChars[static_cast<unsigned char>(line[i - 1])]) sline->push_back({});
      return sline->size();
    }
    sline->push_back(line.substr(i, 1));
  }
  if (in_word) sline->push_back(line.substr(word_start));
  return sline->size();
}

}  // namespace kvt
