// The portable forms of the block kernels (contracts in byte_kernels.h).
#include <cstring>

#include "common/byte_kernels.h"
#include "common/dos_text.h"

namespace kvt {
namespace portable {
namespace {

// Byte counters overflow after 255 steps: the word form sums them per
// stretch of this many steps.
constexpr size_t kSteps = 255;

// Byte by byte, for what is left behind the wide steps.
NewlineCount count_bytes(const char* p, size_t n) {
  size_t newlines = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == kCtrlZ) return {newlines, i};
    newlines += p[i] == '\n';
  }
  return {newlines, n};
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The top bit of each byte of w that is zero, and no other bit.
uint64_t zero_bytes(uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

}  // namespace

// Moves the runs between the CRs.
size_t drop_cr(char* block, size_t n) {
  char* out = static_cast<char*>(std::memchr(block, '\r', n));
  if (!out) return n;
  const char* in = out;
  const char* const end = block + n;
  while (in < end) {
    ++in;  // the CR
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = next ? next : end;
    std::memmove(out, in, stop - in);
    out += stop - in;
    in = stop;
  }
  return out - block;
}

// 8 bytes a step, with no population-count instruction: the matches are
// summed as byte counters.
NewlineCount count_newlines(const char* p, size_t n) {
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
    if (ctrl_z != 0) {
      const NewlineCount part = count_bytes(p + at, 8 * kSteps);
      return {newlines + part.newlines, at + part.length};
    }
    // Adds the eight lanes up, two, four, then eight bytes wide.
    sums = (sums & 0x00FF00FF00FF00FF) + ((sums >> 8) & 0x00FF00FF00FF00FF);
    newlines += static_cast<size_t>((sums * 0x0001000100010001) >> 48);
  }
  const NewlineCount part = count_bytes(p + at, n - at);
  return {newlines + part.newlines, at + part.length};
}

}  // namespace portable
}  // namespace kvt
