// The word splitter.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace internal {
// The first byte in [p, end) that is (word true) or is not (word false) a
// word character, or end. The portable way goes byte by byte; the blocks way
// classifies 16 bytes at a time and takes the answer from the bit mask of
// the word characters among them. Both give the same answer for any bytes.
inline const char* find_portable(const char* p, const char* end, bool word) {
  while (p < end && is_word_char(static_cast<unsigned char>(*p)) != word) ++p;
  return p;
}
#if defined(__SSE2__)
// Bit i tells whether p[i] is a word character, for the 16 bytes at p.
inline unsigned word_mask16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Bytes from 0x80 on are negative as signed bytes: no range below takes them.
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
}
inline const char* find_in_blocks(const char* p, const char* end, bool word) {
  for (; end - p >= 16; p += 16) {
    const unsigned hits = word ? word_mask16(p) : ~word_mask16(p) & 0xFFFFu;
    if (hits != 0) return p + __builtin_ctz(hits);
  }
  return find_portable(p, end, word);
}
#else
inline const char* find_in_blocks(const char* p, const char* end, bool word) {
  return find_portable(p, end, word);
}
#endif
}  // namespace internal

// The first word character in [p, end), or end.
inline const char* find_word_start(const char* p, const char* end) {
  return internal::find_in_blocks(p, end, true);
}
// The first byte in [p, end) that is no word character, or end.
inline const char* find_word_end(const char* p, const char* end) {
  return internal::find_in_blocks(p, end, false);
}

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
