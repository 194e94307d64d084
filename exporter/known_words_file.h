// The words the user has marked known: KVT.KNW beside the dictionary, one
// word a line.
#pragma once

#include <string>
#include <unordered_set>

#include "common/status.h"

namespace kvt {

// KVT's value followed by "KVT.KNW".
std::string known_words_path();

// Reads the file at path into *out: each line's word, lower-cased, spaces,
// TABs and CRs around it dropped; blank lines and lines beginning with '#'
// are skipped. A file that does not exist holds no words. A failure names
// path and the cause.
Status read_known_words(const std::string& path, std::unordered_set<std::string>* out);

}  // namespace kvt
