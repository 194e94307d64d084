#include "converter/line_converter.h"

#include "converter/io/text_encoding.h"

namespace kvt {

namespace {

// The character that text holds whole, from its first byte to its last; 0
// when it holds none, or more than one.
char32_t whole_character(std::string_view text) {
  size_t i = 0;
  bool whole = false;
  const char32_t cp = next_code_point(text, &i, &whole);
  return whole && i == text.size() ? cp : 0;
}

}  // namespace

char32_t first_utf8_character(std::string_view text) {
  if (text.empty()) return 0;
  const size_t n = utf8_sequence_length(static_cast<unsigned char>(text[0]));
  return n > text.size() ? 0 : whole_character(text.substr(0, n));
}

char32_t last_utf8_character(std::string_view text) {
  // A character is at most 4 bytes: look back for its first.
  for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if (!is_utf8_continuation(c)) return whole_character(text.substr(text.size() - back));
  }
  return 0;
}

}  // namespace kvt
