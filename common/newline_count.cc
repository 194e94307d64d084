#include "common/newline_count.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "common/dos_text.h"

namespace kvt {
namespace {

// Byte counters overflow after 255 steps: the wide forms sum them per stretch
// of this many steps.
constexpr size_t kSteps = 255;

// The plain form, byte by byte, for what is left behind the wide steps.
NewlineCount count_bytes(const char* p, size_t n) {
  size_t newlines = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == kCtrlZ) return {newlines, i};
    newlines += p[i] == '\n';
  }
  return {newlines, n};
}

// Offsets the result of a stretch that starts at offset at.
NewlineCount behind(NewlineCount part, size_t at, size_t newlines) {
  return {newlines + part.newlines, at + part.length};
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The top bit of each byte of w that is zero, and no other bit.
uint64_t zero_bytes(uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

}  // namespace

NewlineCount count_newlines_portable(const char* p, size_t n) {
  size_t newlines = 0;
  size_t at = 0;
  for (; n - at >= 8 * kSteps; at += 8 * kSteps) {
    // Each byte of sums counts the newlines of its byte lane (at most 255).
    uint64_t sums = 0;
    uint64_t ctrl_z = 0;
    for (size_t k = 0; k < kSteps; ++k) {
      uint64_t w;
      std::memcpy(&w, p + at + 8 * k, 8);
      sums += zero_bytes(w ^ ('\n' * kOnes)) >> 7;
      ctrl_z |= zero_bytes(w ^ (kCtrlZ * kOnes));
    }
    if (ctrl_z != 0) return behind(count_bytes(p + at, 8 * kSteps), at, newlines);
    // Adds the eight lanes up, two, four, then eight bytes wide.
    sums = (sums & 0x00FF00FF00FF00FF) + ((sums >> 8) & 0x00FF00FF00FF00FF);
    newlines += static_cast<size_t>((sums * 0x0001000100010001) >> 48);
  }
  return behind(count_bytes(p + at, n - at), at, newlines);
}

#if defined(__SSE2__)
NewlineCount count_newlines_sse2(const char* p, size_t n) {
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  size_t newlines = 0;
  size_t at = 0;
  for (; n - at >= 16 * kSteps; at += 16 * kSteps) {
    __m128i sums = _mm_setzero_si128();
    __m128i stops = _mm_setzero_si128();
    for (size_t k = 0; k < kSteps; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 16 * k));
      // A match is -1 in its byte: subtracting it counts it.
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(v, newline));
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(v, ctrl_z));
    }
    if (_mm_movemask_epi8(stops) != 0)
      return behind(count_bytes(p + at, 16 * kSteps), at, newlines);
    // The sum of absolute differences from zero adds each half's bytes.
    const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
    newlines += static_cast<size_t>(_mm_cvtsi128_si32(halves)) +
                static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
  }
  return behind(count_bytes(p + at, n - at), at, newlines);
}
#endif

NewlineCount count_newlines(const char* p, size_t n) {
#if defined(__SSE2__)
  return count_newlines_sse2(p, n);
#else
  return count_newlines_portable(p, n);
#endif
}

}  // namespace kvt
