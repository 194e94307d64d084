// The sentence that the look-up log keeps beside a looked-up word, taken
// from the lines of the text around it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kvt {

// The longest sentence the log keeps, in bytes.
constexpr size_t kMaxSentence = 400;

// A shown line of the text by its number from 0, with its line end when it
// has one; nullopt behind the last line.
using LineAt = std::function<std::optional<std::string>(long long i)>;

// The sentence around the word of length bytes at offset at of line i: from
// behind the end of the sentence before (a . ! or ? followed by a blank or a
// line end, with the closing quotes and brackets behind it) up to and with
// its own end, across the text's line ends but not across a line of blanks;
// blanks at its ends dropped. At most kMaxSentence bytes, cut around the
// word at a character boundary; each tab, CR and line end is one blank.
std::string sentence_around(const LineAt& line_at, long long i, size_t at, size_t length);

}  // namespace kvt
