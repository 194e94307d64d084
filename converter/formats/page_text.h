// The text of an html page: the bytes of the text, in the text's encoding,
// turned into UTF-8 that nothing in the page takes for markup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "converter/io/text_encoding.h"

namespace kvt::html {

// What stands in for a Shift-JIS lead byte that no second byte follows.
inline constexpr std::string_view kReplacement = "&#xFFFD;";

// The bytes that cannot stand in a page as they are: markup and control
// bytes, and in a Shift-JIS text every byte from 0x80 on, which goes in as
// UTF-8.
constexpr std::array<bool, 256> make_special(bool sjis) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = c != '\t';
  table[0x7F] = table['&'] = table['<'] = table['>'] = table['"'] = true;
  if (sjis) {
    for (int c = 0x80; c <= 0xFF; ++c) table[c] = true;
  }
  return table;
}
inline constexpr std::array<bool, 256> kSpecialUtf8 = make_special(false);
inline constexpr std::array<bool, 256> kSpecialSjis = make_special(true);

// The most bytes of the page that one byte of the text becomes.
inline constexpr size_t kMostPerByte = 8;

// Writes bytes at dst; returns the end of what it wrote.
inline char* put_bytes(std::string_view bytes, char* dst) {
  std::memcpy(dst, bytes.data(), bytes.size());
  return dst + bytes.size();
}

// Writes at dst the reference that stands for the markup or control byte c;
// returns the end of what it wrote.
inline char* put_reference(unsigned char c, char* dst) {
  const auto put = [dst](std::string_view reference) {
    std::memcpy(dst, reference.data(), reference.size());
    return dst + reference.size();
  };
  switch (c) {
    case '&':
      return put("&amp;");
    case '<':
      return put("&lt;");
    case '>':
      return put("&gt;");
    case '"':
      return put("&quot;");
    case 0x7F:
      return put("&#x2421;");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  char* end = put("&#x24");
  end[0] = kHex[c >> 4];
  end[1] = kHex[c & 0xF];
  end[2] = ';';
  return end + 3;
}

// Writes at dst a Shift-JIS character's UTF-8 bytes as SjisToUtf8 packs
// them ('?' for none); returns the end of what it wrote.
inline char* put_packed(uint32_t packed, char* dst) {
  const size_t n = packed >> 24;
  if (n == 0) {
    *dst = '?';
    return dst + 1;
  }
  // Three bytes are always written; only n of them count.
  dst[0] = static_cast<char>(packed & 0xFF);
  dst[1] = static_cast<char>((packed >> 8) & 0xFF);
  dst[2] = static_cast<char>((packed >> 16) & 0xFF);
  return dst + n;
}

// Turns bytes of the text into the UTF-8 text of the page, a call at a time,
// for a text whose characters the calls may cut anywhere.
class PageText {
 public:
  explicit PageText(TextEncoding encoding)
      : sjis_(encoding == TextEncoding::kShiftJis),
        special_(sjis_ ? kSpecialSjis : kSpecialUtf8),
        utf8_(sjis_ ? &SjisToUtf8::table() : nullptr) {}

  void append(std::string_view bytes, std::string* to) {
    // Most gaps between words need nothing done: they go in as they are.
    size_t clean = 0;
    if (!lead_) {
      while (clean < bytes.size() && !special_[static_cast<unsigned char>(bytes[clean])]) ++clean;
      to->append(bytes.data(), clean);
      if (clean == bytes.size()) return;
      bytes.remove_prefix(clean);
    }
    const size_t start = to->size();
    to->resize(start + room(bytes.size()));
    char* const end = write(bytes, to->data() + start);
    to->resize(static_cast<size_t>(end - to->data()));
  }
  // The bytes of the page that write() may write for n bytes of the text.
  static constexpr size_t room(size_t n) { return kMostPerByte * (n + 1); }
  // The same as append, into room(bytes.size()) bytes at dst; returns the end
  // of what it wrote.
  char* write(std::string_view bytes, char* dst) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (lead_ && p < end) {
      if (is_sjis_trail(static_cast<unsigned char>(*p))) {
        dst = put_packed(utf8_->pair(*lead_, static_cast<unsigned char>(*p++)), dst);
      } else {
        dst = put_bytes(kReplacement, dst);
      }
      lead_.reset();
    }
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p++);
      if (!special_[c]) {
        *dst++ = static_cast<char>(c);
      } else if (!sjis_ || c < 0x80) {
        dst = put_reference(c, dst);
      } else if (!is_sjis_lead(c)) {
        dst = put_packed(utf8_->single(c), dst);
      } else if (p == end) {
        lead_ = c;
      } else if (is_sjis_trail(static_cast<unsigned char>(*p))) {
        dst = put_packed(utf8_->pair(c, static_cast<unsigned char>(*p++)), dst);
      } else {
        dst = put_bytes(kReplacement, dst);
      }
    }
    return dst;
  }
  // Whether the bytes so far end with a lead byte, which the next byte completes.
  bool after_lead_byte() const { return lead_.has_value(); }
  // Before markup and line ends: a lead byte still waiting has lost its second byte.
  void end_character(std::string* to) {
    if (lead_) *to += kReplacement;
    lead_.reset();
  }
  // The same, into kReplacement.size() bytes at dst; returns the end of what it wrote.
  char* end_character(char* dst) {
    if (lead_) dst = put_bytes(kReplacement, dst);
    lead_.reset();
    return dst;
  }

 private:
  bool sjis_;
  const std::array<bool, 256>& special_;
  const SjisToUtf8* utf8_;             // Shift-JIS: the table of its characters in UTF-8
  std::optional<unsigned char> lead_;  // a Shift-JIS lead byte held back for its second byte
};

}  // namespace kvt::html
