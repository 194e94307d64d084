// The byte kernels: the loops over a text's bytes that take many bytes a
// step. Each has a portable form in plain C++ (namespace portable, in every
// build) and, where the processor has SSE2 and the build is not a portable
// one (KVT_PORTABLE), an SSE2 form (namespace sse2) that gives the same
// results for any bytes. kernel names the form this build uses: callers use
// only kernel::, the tests compare the forms with each other and with a
// byte-by-byte walk.
//
// The kernels that run once per word or gap inline into their loops
// (byte_kernels_portable.h, byte_kernels_sse2.h); the ones that run over
// whole blocks are out of line (byte_kernels_portable.cc, _sse2.cc).
//
// Contracts, the same for both forms:
//
//   uint64_t word_mask64(const char* p)
//     64 bytes are read at p. Bit i of the result is set when p[i] is a word
//     character (is_word_char).
//
//   size_t expand_short_gap<kTabWidth>(const char* src, size_t n, size_t column, char* dst)
//     n is at most kShortGap; kShortGapReadable bytes are read at src, and
//     kShortGapRoom<kTabWidth> bytes may be written at dst. Writes src[0..n)
//     to dst with each tab expanded to spaces up to the next stop (stops every
//     kTabWidth columns, every byte one column, src[0] at column) and returns
//     how many bytes that gave; dst behind them holds bytes of no meaning.
//
//   void copy_wide(char* dst, const char* src)
//     kWideCopy bytes are read at src and written at dst.
//
//   size_t drop_cr(char* block, size_t n)
//     Drops the CR bytes of block[0..n) in place and returns the new length;
//     nothing at or behind block + n is read or written.
//
//   size_t first_high_byte(const char* p, size_t n)
//     The offset of the first byte of p[0..n) from 0x80 on, or n when there
//     is none (the text is ASCII); nothing at or behind p + n is read.
//
//   NewlineCount count_newlines(const char* p, size_t n)
//     Counts the newlines of p[0..n) before the first Ctrl-Z and finds that
//     Ctrl-Z; nothing at or behind p + n is read.
//
// The builds that check padding (KVT_CHECK_PADDING) check at the inline
// kernels' entries that the memory they read and write is there
// (check_kernel_bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/newline_count.h"
#include "common/padded_view.h"

#if defined(KVT_CHECK_PADDING) && defined(KVT_PADDED_VIEW_SHADOW)
#include <sanitizer/asan_interface.h>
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

// The longest gap that expand_short_gap() takes.
inline constexpr size_t kShortGap = 16;
// How many bytes expand_short_gap() reads from the start of a gap.
inline constexpr size_t kShortGapReadable = 33;
// How many bytes expand_short_gap() may write for a gap.
template <size_t kTabWidth>
inline constexpr size_t kShortGapRoom = kTabWidth* kShortGap + 32;
// How many bytes copy_wide() moves.
inline constexpr size_t kWideCopy = 16;

// Whether this build checks the bytes the inline kernels touch.
#if defined(KVT_CHECK_PADDING) && defined(KVT_PADDED_VIEW_SHADOW)
inline constexpr bool kChecksKernelBytes = true;
#else
inline constexpr bool kChecksKernelBytes = false;
#endif

// In the builds that check padding, ends the program unless n bytes at p may
// be touched (AddressSanitizer's shadow says so); what names the kernel.
inline void check_kernel_bytes([[maybe_unused]] const char* p, [[maybe_unused]] size_t n,
                               [[maybe_unused]] const char* what) {
#if defined(KVT_CHECK_PADDING) && defined(KVT_PADDED_VIEW_SHADOW)
  if (__asan_region_is_poisoned(const_cast<char*>(p), n)) padding_broken(what);
#endif
}

namespace portable {
size_t drop_cr(char* block, size_t n);
NewlineCount count_newlines(const char* p, size_t n);
}  // namespace portable

}  // namespace kvt

#include "common/byte_kernels_portable.h"

#if defined(__SSE2__) && !defined(KVT_PORTABLE)
#define KVT_BYTE_KERNELS_SSE2 1
#include "common/byte_kernels_sse2.h"
namespace kvt {
namespace sse2 {
size_t drop_cr(char* block, size_t n);
NewlineCount count_newlines(const char* p, size_t n);
}  // namespace sse2
namespace kernel = sse2;
}  // namespace kvt
#else
namespace kvt {
namespace kernel = portable;
}  // namespace kvt
#endif
