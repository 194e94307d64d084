// The rank file KVT.RNK that kvtimport puts beside the dictionary: the
// English words, the commonest first, whose first N kvt --level=N counts as
// known (common/known_words.h reads it).
#pragma once

#include <string>
#include <string_view>

#include "common/english_ranks.h"
#include "common/status.h"

namespace kvt {

// Puts ranks at path, replacing the file as a whole, unless it holds them
// already; *written tells whether it wrote. Failures name path.
Status write_rank_file(const std::string& path, std::string_view ranks, bool* written);

}  // namespace kvt
