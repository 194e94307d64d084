// The English words that a dictionary entry can hold.
#pragma once

#include <string_view>

namespace kvt {

// True for a word the converter can look up as one token: lower-case ASCII
// letters and digits, starting with a letter.
inline bool is_entry_word(std::string_view word) {
  if (word.empty() || word[0] < 'a' || word[0] > 'z') return false;
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace kvt
