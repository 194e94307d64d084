// A text in an encoding other than UTF-8 and Shift-JIS, made a UTF-8 text
// before its conversion, so that every format and the threads read it as
// they read any UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

#include "common/eight_bit_detector.h"
#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

// The verdict on the first bytes bytes of the open file fd (not owned),
// read with pread; its offset stays. False on a read error, with errno set.
bool detect_eight_bit(int fd, size_t bytes, EightBitVerdict* verdict);

// The first bytes bytes of the open file fd (not owned, read from its
// current position), which name (in messages) holds in the iconv encoding
// from, converted into UTF-8 in an unnamed file in memory, *out, at its
// start. A byte without a character in from becomes U+FFFD. An error names
// name and the cause (an encoding iconv does not know, a read error).
Status recode_to_utf8(int fd, size_t bytes, const std::string& from, const std::string& name,
                      UniqueFd* out);

}  // namespace kvt
