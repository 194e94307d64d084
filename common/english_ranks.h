// The English words, the commonest first, that the programs carry
// (common/data/english_ranks.txt: the word counts of film and television
// subtitles): comment lines naming the source and its licence, then one
// word a line. kvtimport puts them beside the dictionary as KVT.RNK.
#pragma once

#include <string>

namespace kvt {

// Joined once, on the first call.
const std::string& english_ranks();

}  // namespace kvt
