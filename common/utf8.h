// UTF-8: the lengths its lead bytes give, whether bytes are well-formed, and
// code points to and from it. Well-formed is the strict form: no overlong
// sequence, no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF; its lead
// bytes are 0x00-0x7F, 0xC2-0xF4.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// A byte that goes on a UTF-8 sequence rather than beginning one.
inline bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes of the UTF-8 sequence that lead begins, as its high bits say
// (1 for 0x00-0xBF, 2 for 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xFF),
// whether or not such a sequence can be well-formed.
inline size_t utf8_sequence_length(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The bytes of a well-formed sequence that lead begins: 1 for ASCII, 2 to 4
// for a lead byte, 0 for a byte that begins none (a continuation byte, 0xC0,
// 0xC1, 0xF5-0xFF).
inline size_t utf8_valid_lead_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

// Whether byte may stand at place at (1 for the byte behind lead, up to
// utf8_valid_lead_length(lead) - 1) of a well-formed sequence that lead
// begins. The second byte of some leads has a narrower range: E0 A0-BF
// (no overlong form), ED 80-9F (no surrogate), F0 90-BF (no overlong form),
// F4 80-8F (nothing above U+10FFFF).
inline bool utf8_continues(unsigned char lead, size_t at, unsigned char byte) {
  unsigned low = 0x80, high = 0xBF;
  if (at == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

// How many bytes at the end of text begin a well-formed sequence that the end
// cuts short (a lead byte and the continuation bytes it allows behind it, fewer
// than it needs): 0 to 3, 0 when text ends with a whole character or with
// bytes that begin no sequence.
inline size_t utf8_cut_tail(std::string_view text) {
  const size_t n = text.size();
  for (size_t k = 1; k <= 3 && k <= n; ++k) {
    const auto lead = static_cast<unsigned char>(text[n - k]);
    if (is_utf8_continuation(lead)) continue;
    if (utf8_valid_lead_length(lead) <= k) return 0;
    for (size_t at = 1; at < k; ++at) {
      if (!utf8_continues(lead, at, static_cast<unsigned char>(text[n - k + at]))) return 0;
    }
    return k;
  }
  return 0;
}

// A sequence decoded: its code point and its length in bytes.
struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;  // 0: no well-formed sequence begins there
};

// The well-formed sequence at text[i] (i < text.size()); length 0 (and code
// the byte at text[i]) when none begins there, a sequence cut by the end of
// text included.
Utf8Char decode_utf8(std::string_view text, size_t i);

// The length of the well-formed sequence at text[i], 0 when none begins there.
inline size_t utf8_length_at(std::string_view text, size_t i) {
  return decode_utf8(text, i).length;
}

// Whether text is well-formed UTF-8 throughout (the empty text is).
bool is_utf8(std::string_view text);

// The code point of the UTF-8 sequence at text[*i], moving *i behind it. A
// byte that begins no well-formed sequence is taken alone: *i moves by one,
// the byte is returned, and *whole (when given) is set false.
char32_t next_code_point(std::string_view text, size_t* i, bool* whole = nullptr);

// Appends the UTF-8 form of code (at most U+10FFFF; a surrogate is written
// as its three bytes, as any other code point below U+10000).
void append_utf8(char32_t code, std::string* out);

// UTF-16 text (little- or big-endian units) as UTF-8: a surrogate pair gives
// its one code point; an unpaired surrogate, and an odd last byte, become
// U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

}  // namespace kvt
