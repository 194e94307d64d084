#include "common/english_words.h"

#include "common/utf8.h"

namespace kvt {
bool is_word_letter_beyond_ascii(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0x24F) return cp != 0xD7 && cp != 0xF7;  // Latin, but × and ÷
  return (cp >= 0x300 && cp <= 0x36F) ||                           // combining accents
         (cp >= 0x370 && cp <= 0x52F) ||                           // Greek, Cyrillic
         (cp >= 0x1E00 && cp <= 0x1EFF);  // more Latin letters with accents
}

bool starts_with_word_letter_beyond_ascii(std::string_view text) {
  if (text.empty()) return false;
  const Utf8Char c = decode_utf8(text, 0);
  return c.length > 0 && is_word_letter_beyond_ascii(c.code);
}

bool ends_with_word_letter_beyond_ascii(std::string_view text) {
  // A character is at most 4 bytes: look back for its first.
  for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if (!is_utf8_continuation(c)) {
      const Utf8Char last = decode_utf8(text, text.size() - back);
      return last.length == back && is_word_letter_beyond_ascii(last.code);
    }
  }
  return false;
}

}  // namespace kvt
