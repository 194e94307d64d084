// The SSE2 forms of the block kernels (contracts in byte_kernels.h); empty in
// a build without them.
#include "common/byte_kernels.h"

#if defined(KVT_BYTE_KERNELS_SSE2)
#include <emmintrin.h>

#include <cstring>

#include "common/dos_text.h"

namespace kvt {
namespace sse2 {

// 16 bytes a step; a block with a CR is taken apart byte by byte with no
// branch on the bytes (a CR LF text has a CR in every line).
size_t drop_cr(char* block, size_t n) {
  char* out = static_cast<char*>(std::memchr(block, '\r', n));
  if (!out) return n;
  const char* in = out;
  const char* const end = block + n;
  for (; end - in >= 16; in += 16) {
    const __m128i bytes = load16(in);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) == 0) {
      store16(out, bytes);  // out never passes in
      out += 16;
      continue;
    }
    alignas(16) char copy[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(copy), bytes);
    for (char c : copy) {
      *out = c;
      out += c != '\r';
    }
  }
  for (; in < end; ++in) {
    *out = *in;
    out += *in != '\r';
  }
  return out - block;
}

// 16 bytes a step, the matches summed as byte counters over stretches of 255
// steps (their most); what is left, and a stretch with a Ctrl-Z, is counted
// the portable way.
NewlineCount count_newlines(const char* p, size_t n) {
  constexpr size_t kSteps = 255;
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  size_t newlines = 0;
  size_t at = 0;
  const auto rest = [&](size_t size) {
    const NewlineCount part = portable::count_newlines(p + at, size);
    return NewlineCount{newlines + part.newlines, at + part.length};
  };
  for (; n - at >= 16 * kSteps; at += 16 * kSteps) {
    __m128i sums = _mm_setzero_si128();
    __m128i stops = _mm_setzero_si128();
    for (size_t k = 0; k < kSteps; ++k) {
      const __m128i v = load16(p + at + 16 * k);
      // A match is -1 in its byte: subtracting it counts it.
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(v, newline));
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(v, ctrl_z));
    }
    if (_mm_movemask_epi8(stops) != 0) return rest(16 * kSteps);
    // The sum of absolute differences from zero adds each half's bytes.
    const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
    newlines += static_cast<size_t>(_mm_cvtsi128_si32(halves)) +
                static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
  }
  return rest(n - at);
}

}  // namespace sse2
}  // namespace kvt
#endif
