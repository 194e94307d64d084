// The word splitter.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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

// Cuts text (a stored line, or a piece of one) into tokens and calls
// on_token(token) for each in order: each maximal run of word characters is
// one token, every other byte a one-byte token of its own. The newline ends
// the line: it is no token, but when no word ends right before it, it leaves
// an empty token. Tokens are views into text, one right behind the other, so
// joining them gives back the text up to its newline.
template <typename OnToken>
void divide(std::string_view text, OnToken&& on_token) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (is_word_char(static_cast<unsigned char>(*p))) {
      const char* start = p;
      while (++p < end && is_word_char(static_cast<unsigned char>(*p))) {
      }
      on_token(std::string_view(start, static_cast<size_t>(p - start)));
      if (p < end && *p == '\n') return;
    } else if (*p == '\n') {
      on_token(std::string_view(p, 0));
      return;
    } else {
      on_token(std::string_view(p++, 1));
    }
  }
}

}  // namespace kvt
