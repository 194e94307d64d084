// Whether a line of an html page's text is preformatted, told from its bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/sjis.h"
#include "common/utf8.h"
#include "converter/io/text_encoding.h"

namespace kvt::html {

// Tells from a line's bytes, cut anywhere, whether it is preformatted.
class PreformattedSpotter {
 public:
  explicit PreformattedSpotter(TextEncoding encoding)
      : sjis_(encoding == TextEncoding::kShiftJis) {}

  void add(std::string_view bytes) {
    for (const char byte : bytes) add_byte(static_cast<unsigned char>(byte));
  }
  // The same for a word token: ASCII letters and digits, the first a letter.
  // Past its first two bytes, which may end a character before them, such
  // bytes only go by.
  void add_word(std::string_view word) {
    const size_t n = word.size();
    for (size_t i = 0; i < n && i < 2; ++i) add_byte(static_cast<unsigned char>(word[i]));
    if (n > 2) {
      before_[0] = static_cast<unsigned char>(word[n - 2]);
      before_[1] = static_cast<unsigned char>(word[n - 1]);
    }
  }
  bool preformatted() const { return box_ || (indent_ >= 4 && text_); }
  // Whether the line holds nothing but blanks.
  bool blank() const { return !text_; }
  void new_line() { *this = PreformattedSpotter(sjis_); }

 private:
  explicit PreformattedSpotter(bool sjis) : sjis_(sjis) {}
  void add_byte(unsigned char c) {
    if (!text_ && (c == ' ' || c == '\t')) {
      indent_ += c == '\t' ? 4 : 1;
    } else {
      text_ = true;
    }
    if (sjis_) {
      // Row 8 of JIS X 0208, 0x849F to 0x84BE, holds the box-drawing characters.
      if (lead_ != 0) {
        box_ = box_ || (lead_ == 0x84 && c >= 0x9F && c <= 0xBE);
        lead_ = 0;
      } else if (is_sjis_lead(c)) {
        lead_ = c;
      }
      return;
    }
    // U+2500 to U+257F: 0xE2 0x94 or 0x95, then a continuation byte.
    box_ = box_ || (before_[0] == 0xE2 && (before_[1] == 0x94 || before_[1] == 0x95) &&
                    is_utf8_continuation(c));
    before_[0] = before_[1];
    before_[1] = c;
  }

  bool sjis_;
  size_t indent_ = 0;          // blanks before the line's text
  bool text_ = false;          // the line has text beyond blanks
  bool box_ = false;           // it holds a box-drawing character
  unsigned char lead_ = 0;     // Shift-JIS: a lead byte waiting for its second byte
  unsigned char before_[2]{};  // UTF-8: the last two bytes
};

}  // namespace kvt::html
