// Shift-JIS (code page 932) text and its conversion at the terminal boundary.
//
// Inside the programs every text is Shift-JIS bytes. Only what is shown on
// the terminal, and what comes in from the OS, is converted, through iconv's
// CP932 table, which is the one table used in both directions.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_sjis_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Second byte of a double-byte character (0x40-0x7E, 0x80-0xFC).
inline bool is_sjis_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The offset of the first byte of text that is no Shift-JIS (a byte that is
// neither ASCII, half-width katakana 0xA1-0xDF nor a lead byte followed by a
// trail byte), or npos when all of it is.
size_t first_non_sjis(std::string_view text);

// One iconv conversion. Invalid or unconvertible input is replaced, never dropped silently.
class Recoder {
 public:
  // from and to are iconv encoding names. When they name the same thing, or
  // to is empty, no conversion is needed and convert() returns its input
  // unchanged. Otherwise iconv's converter is loaded, which can fail (an
  // encoding iconv does not know, a gconv module that cannot be loaded):
  // then ok() is false and status() says so; every caller checks it.
  Recoder(const std::string& from, const std::string& to);
  ~Recoder();
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;

  // Whether convert() converts: the converter was loaded, or none is needed.
  bool ok() const { return status_.ok(); }
  // Why the converter could not be loaded, as a cause without action or
  // path ("no converter from EUC-JP to UTF-8 can be loaded (Invalid
  // argument)"), for the caller to name what it was reading or writing.
  const Status& status() const { return status_; }
  // No conversion is needed: the bytes stand as they are. False when the
  // converter could not be loaded.
  bool passes_through() const { return status_.ok() && cd_ == kNoConverter; }
  // Converts in. Only for a Recoder that is ok(): one that is not returns in
  // unchanged, as inexact. Each byte sequence that cannot be converted becomes
  // replacement (and *exact is set false when given, *replaced counts it).
  std::string convert(std::string_view in, std::string_view replacement, bool* exact = nullptr,
                      size_t* replaced = nullptr) const;

 private:
  // How many bytes the character that starts with lead takes in the source encoding.
  size_t char_length(unsigned char lead) const;

  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
  Status status_;
  bool from_sjis_;
  bool from_utf8_;
};

// Shift-JIS to UTF-8 by a table made once from iconv's CP932 table, for the
// large amounts of text an output takes: each byte sequence without a
// character becomes '?', a lead byte taking the byte behind it with it, as
// Recoder("CP932", "UTF-8").convert(in, "?") converts it.
class SjisToUtf8 {
 public:
  // The table, made on first use.
  static const SjisToUtf8& table();
  // Appends the conversion of in to *out. A lead byte at the end of in is
  // converted as a byte without a character: the caller keeps it back when
  // its trail byte may follow.
  void convert(std::string_view in, std::string* out) const;
  // One character's UTF-8 bytes, packed: the bytes in the low three bytes,
  // how many of them count in the top byte; 0 for a byte sequence without a
  // character, which convert() writes as '?'. pair takes a lead byte
  // (is_sjis_lead) and the byte behind it, single any other byte.
  uint32_t pair(unsigned char lead, unsigned char trail) const {
    return pairs_[lead * 256u + trail];
  }
  uint32_t single(unsigned char c) const { return single_[c]; }

 private:
  SjisToUtf8();
  // A character's UTF-8 bytes (at most 3 for code page 932), the count in the top byte.
  uint32_t single_[256];
  std::unique_ptr<uint32_t[]> pairs_;  // [lead * 256 + trail]
};

// The encoding that Shift-JIS text must be converted to for the terminal
// under the current locale (setlocale must have run), or "" when the bytes
// pass unchanged: the C and POSIX locales, and Shift-JIS locales.
std::string terminal_encoding();
// Whether Shift-JIS bytes go to the terminal unchanged: terminal_encoding()
// is empty. The one test every program makes.
inline bool sjis_passes_through() { return terminal_encoding().empty(); }

}  // namespace kvt
