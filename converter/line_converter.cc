#include "converter/line_converter.h"

namespace kvt {

bool is_word_letter_beyond_ascii(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0x24F) return cp != 0xD7 && cp != 0xF7;  // Latin, but × and ÷
  return (cp >= 0x300 && cp <= 0x36F) ||                           // combining accents
         (cp >= 0x370 && cp <= 0x52F) ||                           // Greek, Cyrillic
         (cp >= 0x1E00 && cp <= 0x1EFF);  // more Latin letters with accents
}

namespace {

// The length of the UTF-8 sequence that lead begins, 0 for a byte that begins none.
size_t sequence_length(unsigned char lead) {
  return lead < 0x80   ? 1
         : lead < 0xC2 ? 0
         : lead < 0xE0 ? 2
         : lead < 0xF0 ? 3
         : lead < 0xF5 ? 4
                       : 0;
}

char32_t decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t n = sequence_length(lead);
  if (n == 0 || n != text.size()) return 0;
  if (n == 1) return lead;
  char32_t cp = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

}  // namespace

char32_t first_utf8_character(std::string_view text) {
  if (text.empty()) return 0;
  const size_t n = sequence_length(static_cast<unsigned char>(text[0]));
  return n == 0 || n > text.size() ? 0 : decode(text.substr(0, n));
}

char32_t last_utf8_character(std::string_view text) {
  // A character is at most 4 bytes: look back for its first.
  for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) != 0x80) return decode(text.substr(text.size() - back));
  }
  return 0;
}

}  // namespace kvt
