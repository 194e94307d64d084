// The rank file KVT.RNK that kvtimport puts beside the dictionary: the
// English words, the commonest first, whose first N kvt --level=N counts as
// known (common/known_words.h reads it).
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

// The ranks that the importer carries (importer/data/english_ranks.txt):
// comment lines naming the source and its licence, then one word a line.
std::string english_ranks();

// Puts ranks at path, replacing the file as a whole, unless it holds them
// already; *written tells whether it wrote. Failures name path.
Status write_rank_file(const std::string& path, std::string_view ranks, bool* written);

}  // namespace kvt
