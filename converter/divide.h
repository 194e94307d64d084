// The word splitter.
#pragma once

#include <string_view>
#include <vector>

namespace kvt {

// Word characters are exactly the ASCII digits and letters; every other byte,
// the bytes from 0x80 on included, is not.
bool is_word_char(unsigned char c);

// Cuts one stored line (ending with its '\n') into tokens: each maximal run of
// word characters is one token, every other byte a one-byte token of its own.
// The newline ends the pending word, or adds an empty token when no word is
// pending. Fills *sline (its old contents are dropped) with views into line
// and returns the number of tokens. Joining the tokens gives back the line
// without its newline.
size_t divide(std::string_view line, std::vector<std::string_view>* sline);

}  // namespace kvt
