// The word splitter.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kvt {

namespace internal {
constexpr std::array<bool, 256> make_word_chars() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  return table;
}
inline constexpr std::array<bool, 256> kWordChars = make_word_chars();
}  // namespace internal

// Word characters are exactly the ASCII digits and letters; every other byte,
// the bytes from 0x80 on included, is not.
inline bool is_word_char(unsigned char c) { return internal::kWordChars[c]; }

// Calls on_word(word) for every maximal run of word characters in line, in
// order, up to the line's newline. Every byte between two words is a token of
// its own.
template <typename OnWord>
void for_each_word(std::string_view line, OnWord&& on_word) {
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    if (!is_word_char(static_cast<unsigned char>(*p))) {
      if (*p == '\n') return;
      ++p;
      continue;
    }
    const char* start = p;
    while (++p < end && is_word_char(static_cast<unsigned char>(*p))) {
    }
    on_word(std::string_view(start, static_cast<size_t>(p - start)));
  }
}

// Cuts one stored line (ending with its '\n') into tokens: each maximal run of
// word characters is one token, every other byte a one-byte token of its own.
// The newline ends the pending word, or adds an empty token when no word is
// pending. Fills *sline (its old contents are dropped) with views into line
// and returns the number of tokens. Joining the tokens gives back the line
// without its newline.
size_t divide(std::string_view line, std::vector<std::string_view>* sline);

}  // namespace kvt
