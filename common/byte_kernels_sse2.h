// The SSE2 forms of the inline byte kernels (contracts in byte_kernels.h).
// Included by byte_kernels.h only, where the build has SSE2.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace kvt {
namespace sse2 {

inline __m128i load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline void store16(char* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// Bit i tells whether p[i] is a word character, for the 16 bytes at p.
inline uint64_t word_mask16(const char* p) {
  const __m128i v = load16(p);
  // Bytes from 0x80 on are negative as signed bytes: no range below takes them.
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
}

// 16 bytes classified at a time.
inline uint64_t word_mask64(const char* p) {
  check_kernel_bytes(p, 64, "word mask: fewer than 64 bytes readable");
  return word_mask16(p) | word_mask16(p + 16) << 16 | word_mask16(p + 32) << 32 |
         word_mask16(p + 48) << 48;
}

// A 16-byte move for each run of bytes between the gap's tabs and one for
// each tab's spaces. The moves overlap: each is made where its bytes go, so
// a caller that has dst where they go out need not copy them again.
template <size_t kTabWidth>
size_t expand_short_gap(const char* src, size_t n, size_t column, char* dst) {
  check_kernel_bytes(src, kShortGapReadable, "short gap: fewer than 33 bytes readable");
  check_kernel_bytes(dst, kShortGapRoom<kTabWidth>, "short gap: too little room");
  unsigned tabs =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(src), _mm_set1_epi8('\t')))) &
      ((1u << n) - 1);
  // Where each run goes follows from how many columns the tabs before it
  // added, not from the moves before it: only that count is carried from
  // tab to tab.
  size_t extra = 0;  // columns that the gap's tabs so far added beyond their own bytes
  size_t from = 0;   // the gap's first byte not yet given out
  // Gives out the run from `from` up to byte at of the gap and, when is_tab
  // is 1, the spaces of the tab there.
  const auto step = [&](size_t at, size_t is_tab) {
    store16(dst + from + extra, load16(src + from));
    const size_t width = (kTabWidth - (column + at + extra) % kTabWidth) & (0 - is_tab);
    store16(dst + at + extra, _mm_set1_epi8(' '));
    extra += width - is_tab;
    from = at + is_tab;
  };
  // The first two tabs (or the gap's end) take the same steps whether they
  // are there or not, so that no branch depends on how many a gap holds;
  // a third and more are rare.
  for (int i = 0; i < 2; ++i, tabs &= tabs - 1) {
    const size_t at = static_cast<size_t>(__builtin_ctz(tabs | 1u << n));
    step(at, at < n);
  }
  for (; tabs != 0; tabs &= tabs - 1) step(static_cast<size_t>(__builtin_ctz(tabs)), 1);
  store16(dst + from + extra, load16(src + from));
  return n + extra;
}

inline void copy_wide(char* dst, const char* src) {
  check_kernel_bytes(src, kWideCopy, "wide copy: fewer than 16 bytes readable");
  check_kernel_bytes(dst, kWideCopy, "wide copy: too little room");
  store16(dst, load16(src));
}

// 16 bytes a step, their top bits gathered in one mask; the last few bytes
// one by one.
inline size_t first_high_byte(const char* p, size_t n) {
  size_t i = 0;
  for (; n - i >= 16; i += 16) {
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(load16(p + i)));
    if (high != 0) return i + static_cast<size_t>(__builtin_ctz(high));
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace sse2
}  // namespace kvt
