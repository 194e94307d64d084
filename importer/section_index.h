// The index of a large dictionary that an import has just made, worked out
// on many threads.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/letter_index.h"

namespace kvt {

// The bytes of lines each thread reads at least.
constexpr size_t kIndexChunkBytes = 1 << 20;

// The index that build_index(raw) gives: each letter's slot just behind the
// last line that opens its section (a line with a line end, before the
// first Ctrl-Z), else the next letter's slot; slot 26 the size of raw. The
// lines are read in chunks of at least chunk_bytes, side by side.
LetterIndex index_side_by_side(std::string_view raw, size_t chunk_bytes = kIndexChunkBytes);

}  // namespace kvt
