// What a word of an English text is, for the converter's count and the
// viewer's look-ups alike.
//
// A word is a run of ASCII letters and digits that begins with a letter
// (is_word_char), "abc123" whole; "3rd" holds none. In a UTF-8 text a run
// beside a letter beyond ASCII is a piece of a longer word, which no entry
// can match: "Raphaël" holds none. In a Shift-JIS text a run that begins on
// the second byte of a double-byte character (「 is 0x81 0x75, so 「the reads
// as "uthe") is glued to that character: the converter's count leaves it
// out, and its rest ("the") is what a reader looks up.
//
// The converter finds its runs with the SIMD scanner and follows this rule
// beside it; for_each_english_word is the same rule byte by byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/byte_kernels.h"
#include "common/sjis.h"

namespace kvt {

// Whether a character of a UTF-8 text is a letter beyond ASCII that an
// English word may hold (é in résumé, a combining accent, Greek, Cyrillic).
// Japanese characters are none: "これはtestです" holds the word test.
bool is_word_letter_beyond_ascii(char32_t cp);

// Whether a letter beyond ASCII ends text (its last whole UTF-8 character).
bool ends_with_word_letter_beyond_ascii(std::string_view text);
// Whether a letter beyond ASCII begins text (its first whole UTF-8 character).
bool starts_with_word_letter_beyond_ascii(std::string_view text);

// How a text's bytes are read: Shift-JIS, or UTF-8 (an 8-bit text once
// recoded into UTF-8). An ASCII text reads the same either way.
enum class WordBytes { kShiftJis, kUtf8 };

// One word of a line: where it starts, how long it is, and whether it is the
// rest of a glued run (looked up, but not counted).
struct EnglishWord {
  size_t at;
  size_t length;
  bool glued;
};

// Calls take(EnglishWord) for each word of line, left to right.
template <typename Take>
void for_each_english_word(std::string_view line, WordBytes bytes, Take take) {
  const auto word_char = [&](size_t i) {
    return is_word_char(static_cast<unsigned char>(line[i]));
  };
  const auto letter = [&](size_t i) {
    const char c = static_cast<char>(line[i] | 0x20);
    return c >= 'a' && c <= 'z';
  };
  const bool sjis = bytes == WordBytes::kShiftJis;
  for (size_t i = 0; i < line.size();) {
    if (sjis && is_sjis_lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
      size_t end = i + 1;
      while (end < line.size() && word_char(end)) ++end;
      if (end > i + 2 && letter(i + 2)) take(EnglishWord{i + 2, end - i - 2, true});
      i = std::max(end, i + 2);
      continue;
    }
    if (!word_char(i)) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && word_char(i)) ++i;
    if (!letter(start)) continue;
    if (!sjis && (ends_with_word_letter_beyond_ascii(line.substr(0, start)) ||
                  starts_with_word_letter_beyond_ascii(line.substr(i)))) {
      continue;
    }
    take(EnglishWord{start, i - start, false});
  }
}

}  // namespace kvt
