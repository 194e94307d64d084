#include "common/utf8.h"

namespace kvt {
namespace {

// U+FFFD, what stands for a broken UTF-16 unit.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

Utf8Char decode_utf8(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t n = utf8_valid_lead_length(lead);
  if (n == 1) return {lead, 1};
  if (n == 0 || i + n > text.size()) return {lead, 0};
  char32_t code = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!utf8_continues(lead, k, byte)) return {lead, 0};
    code = (code << 6) | (byte & 0x3F);
  }
  return {code, n};
}

bool is_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_length_at(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t next_code_point(std::string_view text, size_t* i, bool* whole) {
  const Utf8Char c = decode_utf8(text, *i);
  if (whole) *whole = c.length > 0;
  *i += c.length > 0 ? c.length : 1;
  return c.code;
}

void append_utf8(char32_t code, std::string* out) {
  auto put = [out](char32_t bits) { out->push_back(static_cast<char>(bits)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (char32_t{a} << 8) | b : (char32_t{b} << 8) | a;
  };
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t v = unit(i);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        i += 2;
        append_utf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), &out);
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
    } else {
      append_utf8(u, &out);
    }
  }
  if (i < bytes.size()) out += kReplacement;
  return out;
}

}  // namespace kvt
