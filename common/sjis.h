// Shift-JIS (code page 932) text and its conversion at the terminal boundary.
//
// Inside the programs every text is Shift-JIS bytes. Only what is shown on
// the terminal, and what comes in from the OS, is converted, through iconv's
// CP932 table, which is the one table used in both directions.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace kvt {

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool is_sjis_lead(unsigned char c) {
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
  // to is empty, convert() returns its input unchanged.
  Recoder(const std::string& from, const std::string& to);
  ~Recoder();
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;

  bool passes_through() const { return cd_ == reinterpret_cast<iconv_t>(-1); }
  // Converts in. Each byte sequence that cannot be converted becomes
  // replacement (and *exact is set false when given).
  std::string convert(std::string_view in, std::string_view replacement,
                      bool* exact = nullptr) const;

 private:
  // How many bytes the character that starts with lead takes in the source encoding.
  size_t char_length(unsigned char lead) const;

  iconv_t cd_;
  bool from_sjis_;
  bool from_utf8_;
};

// The encoding that Shift-JIS text must be converted to for the terminal
// under the current locale (setlocale must have run), or "" when the bytes
// pass unchanged: the C and POSIX locales, and Shift-JIS locales.
std::string terminal_encoding();
// Whether Shift-JIS bytes go to the terminal unchanged: terminal_encoding()
// is empty. The one test every program makes.
inline bool sjis_passes_through() { return terminal_encoding().empty(); }

}  // namespace kvt
