#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(Utf8Test, WellFormednessAtTheEdges) {
  const struct {
    const char* name;
    std::string text;
    size_t length;  // of the well-formed sequence at the start, 0 for none
    char32_t code;  // its code point, or the first byte when none
  } cases[] = {
      {"NUL", std::string(1, '\0'), 1, 0},
      {"last ASCII", "\x7f", 1, 0x7F},
      {"C0 80, overlong NUL", "\xc0\x80", 0, 0xC0},
      {"C1 BF, overlong DEL", "\xc1\xbf", 0, 0xC1},
      {"C2 80, first of two bytes", "\xc2\x80", 2, 0x80},
      {"DF BF, last of two bytes", "\xdf\xbf", 2, 0x7FF},
      {"a continuation byte alone", "\x80", 0, 0x80},
      {"E0 80 80, overlong", "\xe0\x80\x80", 0, 0xE0},
      {"E0 9F BF, overlong", "\xe0\x9f\xbf", 0, 0xE0},
      {"E0 A0 80, first of three bytes", "\xe0\xa0\x80", 3, 0x800},
      {"ED 9F BF, last before the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
      {"ED A0 80, first surrogate", "\xed\xa0\x80", 0, 0xED},
      {"ED BF BF, last surrogate", "\xed\xbf\xbf", 0, 0xED},
      {"EF BF BF", "\xef\xbf\xbf", 3, 0xFFFF},
      {"F0 80 80 80, overlong", "\xf0\x80\x80\x80", 0, 0xF0},
      {"F0 8F BF BF, overlong", "\xf0\x8f\xbf\xbf", 0, 0xF0},
      {"F0 90 80 80, first of four bytes", "\xf0\x90\x80\x80", 4, 0x10000},
      {"F4 8F BF BF, U+10FFFF", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"F4 90 80 80, above U+10FFFF", "\xf4\x90\x80\x80", 0, 0xF4},
      {"F5 80 80 80, no lead byte", "\xf5\x80\x80\x80", 0, 0xF5},
      {"FF", "\xff", 0, 0xFF},
      {"two bytes cut", "\xc3", 0, 0xC3},
      {"three bytes cut", "\xe3\x81", 0, 0xE3},
      {"four bytes cut", "\xf0\x9f\x98", 0, 0xF0},
      {"a continuation byte missing",
       "\xe3\x81"
       "a",
       0, 0xE3},
      {"a lead byte for a continuation byte", "\xe3\xe3\x81\x82", 0, 0xE3},
  };
  for (const auto& c : cases) {
    const Utf8Char got = decode_utf8(c.text, 0);
    EXPECT_EQ(got.length, c.length) << c.name;
    EXPECT_EQ(got.code, c.code) << c.name;
    EXPECT_EQ(is_utf8(c.text), c.length == c.text.size()) << c.name;
    size_t i = 0;
    bool whole = c.length == 0;
    EXPECT_EQ(next_code_point(c.text, &i, &whole), c.code) << c.name;
    EXPECT_EQ(i, c.length == 0 ? 1 : c.length) << c.name;
    EXPECT_EQ(whole, c.length > 0) << c.name;
    const auto lead = static_cast<unsigned char>(c.text[0]);
    if (c.length > 0) {
      EXPECT_EQ(utf8_valid_lead_length(lead), c.length) << c.name;
      std::string encoded;
      append_utf8(c.code, &encoded);
      EXPECT_EQ(encoded, c.text) << c.name;
    }
  }
}

TEST(Utf8Test, LeadLengthsByHighBitsAndWellFormed) {
  const struct {
    unsigned char lead;
    size_t by_bits, valid;
  } cases[] = {
      {0x41, 1, 1}, {0x80, 1, 0}, {0xBF, 1, 0}, {0xC0, 2, 0}, {0xC1, 2, 0},
      {0xC2, 2, 2}, {0xDF, 2, 2}, {0xE0, 3, 3}, {0xEF, 3, 3}, {0xF0, 4, 4},
      {0xF4, 4, 4}, {0xF5, 4, 0}, {0xFF, 4, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_sequence_length(c.lead), c.by_bits) << int{c.lead};
    EXPECT_EQ(utf8_valid_lead_length(c.lead), c.valid) << int{c.lead};
    EXPECT_EQ(is_utf8_continuation(c.lead), c.lead >= 0x80 && c.lead < 0xC0) << int{c.lead};
  }
}

TEST(Utf8Test, Utf16ToUtf8) {
  const struct {
    const char* name;
    std::string little_endian;
    std::string utf8;
  } cases[] = {
      {"ASCII", std::string("a\0b\0", 4), "ab"},
      {"a kana", "\x42\x30", "\xe3\x81\x82"},
      {"a surrogate pair", std::string("\x3d\xd8\x00\xde", 4), "\xf0\x9f\x98\x80"},
      {"a high surrogate alone",
       std::string("\x3d\xd8"
                   "a\0",
                   4),
       "\xef\xbf\xbd"
       "a"},
      {"a low surrogate alone", std::string("\x00\xde", 2), "\xef\xbf\xbd"},
      {"a high surrogate at the end", "\x3d\xd8", "\xef\xbf\xbd"},
      {"an odd last byte", std::string("a\0b", 3), "a\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.little_endian, false), c.utf8) << c.name;
    std::string big = c.little_endian;
    for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    EXPECT_EQ(utf16_to_utf8(big, true), c.utf8) << c.name;
  }
}

}  // namespace
}  // namespace kvt
