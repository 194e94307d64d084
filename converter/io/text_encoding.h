// The encodings a text may come in, and how the converter tells them apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/display_width.h"
#include "common/utf8.h"

namespace kvt {

// "shift-jis" (also "sjis", "cp932"), "utf-8" (also "utf8"), any case.
std::optional<TextEncoding> parse_encoding(std::string_view name);
// The iconv name of an encoding.
const char* iconv_name(TextEncoding encoding);
// Whether iconv converts text in the encoding it names into UTF-8.
bool iconv_reads(const std::string& name);

// Watches a text go by in pieces cut anywhere and tells whether it is UTF-8:
// valid UTF-8 throughout and holding at least one multi-byte sequence.
// Anything else is read as Shift-JIS, as every text was before UTF-8.
class Utf8Detector {
 public:
  void feed(std::string_view piece);
  // After the last piece.
  bool is_utf8() const { return valid_ && multibyte_ && pending_ == 0; }
  // A byte from 0x80 on went by.
  bool beyond_ascii() const { return multibyte_; }
  // A multi-byte sequence is cut by the end of the last piece: the next
  // piece must be fed even when it is all ASCII.
  bool in_sequence() const { return valid_ && pending_ > 0; }

 private:
  bool valid_ = true;
  bool multibyte_ = false;
  int pending_ = 0;     // continuation bytes still due
  unsigned first_ = 0;  // the lead byte of the sequence in progress, for its range checks
  int seen_ = 0;        // continuation bytes of it seen so far
};

}  // namespace kvt
