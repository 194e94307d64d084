// The display columns of a line that arrives in pieces cut anywhere, even
// inside a character, and where its characters are cut.
//
// The gloss formats place renderings and report positions in the columns a
// reader sees in a terminal or an editor with a fixed-width font
// (display_width). They also need to know when a word token is no word: in a
// Shift-JIS text the second byte of a double-byte character may be an ASCII
// letter ("、" is 0x81 0x41, "A"), and the token that starts with it is part
// of the Japanese text, not an English word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/byte_kernels.h"
#include "converter/io/text_encoding.h"

namespace kvt {

class ColumnCounter {
 public:
  explicit ColumnCounter(TextEncoding encoding) : encoding_(encoding) {}

  // The next bytes of the line (no '\n').
  void add(std::string_view bytes) {
    // Most pieces of an English text are ASCII after a whole character: a
    // column a byte, found 16 bytes at a time.
    if (!sjis_lead_ && held_.empty() &&
        kernel::first_high_byte(bytes.data(), bytes.size()) == bytes.size()) {
      columns_ += bytes.size();
    } else if (encoding_ == TextEncoding::kShiftJis) {
      add_sjis(bytes);
    } else {
      add_utf8(bytes);
    }
  }
  // A word token: ASCII, a column a byte, unless it completes a character.
  void add_word(std::string_view word) {
    if (sjis_lead_ || !held_.empty()) {
      add(word);
    } else {
      columns_ += word.size();
    }
  }
  // The columns of the bytes added since the line began, read where a word
  // token begins: a UTF-8 sequence still incomplete is broken then, as no
  // ASCII byte goes on with one, and counts as it stands.
  size_t columns() const {
    return held_.empty() ? columns_ : columns_ + display_width(held_, TextEncoding::kUtf8);
  }
  // Whether the bytes added end with a Shift-JIS lead byte, whose second byte
  // is still to come: a word token that follows begins inside that character.
  // Never so in UTF-8, where no byte of a multi-byte character is ASCII.
  bool after_lead_byte() const { return sjis_lead_; }
  // A line end ends every character: the next line begins at column 0.
  void new_line() {
    columns_ = 0;
    sjis_lead_ = false;
    held_.clear();
  }

 private:
  void add_sjis(std::string_view bytes);
  void add_utf8(std::string_view bytes);

  TextEncoding encoding_;
  size_t columns_ = 0;
  bool sjis_lead_ = false;  // a Shift-JIS lead byte waits for its second byte
  std::string held_;        // the first bytes of a UTF-8 sequence that the last piece cut
};

}  // namespace kvt
