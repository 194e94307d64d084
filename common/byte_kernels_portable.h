// The portable forms of the inline byte kernels (contracts in byte_kernels.h),
// in plain C++ for any processor. Included by byte_kernels.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kvt {
namespace portable {

// Byte by byte.
inline uint64_t word_mask64(const char* p) {
  check_kernel_bytes(p, 64, "word mask: fewer than 64 bytes readable");
  uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) {
    bits |= static_cast<uint64_t>(is_word_char(static_cast<unsigned char>(p[i]))) << i;
  }
  return bits;
}

// Byte by byte, each tab's spaces in one move.
template <size_t kTabWidth>
size_t expand_short_gap(const char* src, size_t n, size_t column, char* dst) {
  check_kernel_bytes(src, kShortGapReadable, "short gap: fewer than 33 bytes readable");
  check_kernel_bytes(dst, kShortGapRoom<kTabWidth>, "short gap: too little room");
  char* out = dst;
  for (const char* p = src; p < src + n; ++p) {
    if (*p != '\t') {
      *out++ = *p;
      continue;
    }
    const size_t spaces = kTabWidth - (column + static_cast<size_t>(out - dst)) % kTabWidth;
    std::memset(out, ' ', spaces);
    out += spaces;
  }
  return static_cast<size_t>(out - dst);
}

inline void copy_wide(char* dst, const char* src) {
  check_kernel_bytes(src, kWideCopy, "wide copy: fewer than 16 bytes readable");
  check_kernel_bytes(dst, kWideCopy, "wide copy: too little room");
  std::memcpy(dst, src, kWideCopy);
}

// Eight bytes a step, then byte by byte.
inline size_t first_high_byte(const char* p, size_t n) {
  size_t i = 0;
  for (uint64_t eight; n - i >= 8; i += 8) {
    std::memcpy(&eight, p + i, 8);
    if (eight & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace portable
}  // namespace kvt
