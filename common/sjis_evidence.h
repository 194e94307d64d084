// How much a text that is no UTF-8 looks like Shift-JIS, gathered from its
// bytes in pieces cut anywhere.
#pragma once

#include <cstddef>
#include <string_view>

namespace kvt {

// What the bytes from 0x80 on of a text say, each taken as Shift-JIS takes
// it: a lead byte with the byte behind it, a half-width katakana alone.
struct SjisEvidence {
  size_t high = 0;            // characters (and bytes that are none) from 0x80 on
  size_t japanese = 0;        // of them: a double-byte character whose second byte is
                              // from 0x80 on, or one that stands beside another such
                              // character (Japanese runs; a Western text holds lone
                              // accented letters between ASCII ones)
  size_t bad = 0;             // lead bytes without a trail byte, and 0x80, 0xA0, 0xFD-0xFF
  size_t first_bad_line = 0;  // the line (from 1) of the first bad byte; 0 for none
};

class SjisScan {
 public:
  void feed(std::string_view piece);
  // After the last piece: a lead byte left at the end counts as bad.
  SjisEvidence finish();

 private:
  // A character from 0x80 on (or a bad byte) ends at the current byte.
  void high_unit(bool japanese, bool bad);

  SjisEvidence e_;
  size_t line_ = 1;
  bool after_lead_ = false;
  bool last_high_ = false;     // the character before the current one is from 0x80 on
  bool last_counted_ = false;  // ...and counted among the Japanese ones
};

}  // namespace kvt
