// What kvtidx --check tells of the converter's word table beside the
// dictionary. The table is a cache that kvt builds again whenever it is not
// current, so no state of it is a problem of the dictionary: the line only
// informs.
#pragma once

#include <string>

#include "common/letter_index.h"

namespace kvt {

// The line (without the path, which the caller puts before it) that tells
// the state of the table file at table for the dictionary open as fd and
// its index, every block of its body hashed (kvt hashes a block only when
// it first reads it).
std::string table_check_line(int fd, const LetterIndex& index, const std::string& table);

}  // namespace kvt
