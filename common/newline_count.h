// Counting the lines of a mapped text in one pass: the newlines before the
// first Ctrl-Z, which ends a DOS text.
//
// The pass is the only work on a whole text before its last line can be
// shown, so it is one of the byte kernels (common/byte_kernels.h): 16 bytes a
// step where SSE2 is there (every x86-64 processor), 8 bytes a step in plain
// C++ elsewhere.
#pragma once

#include <cstddef>

namespace kvt {

// What one stretch of text holds.
struct NewlineCount {
  size_t newlines = 0;  // newlines before the first Ctrl-Z (or in all of it)
  size_t length = 0;    // the offset of the first Ctrl-Z, or the whole size
};

// Counts p[0..n) with the fastest form this build has.
NewlineCount count_newlines(const char* p, size_t n);

}  // namespace kvt
