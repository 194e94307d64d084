// The encoding of a text that has bytes from 0x80 on and is no UTF-8: Shift-JIS
// where its bytes look like it, else the 8-bit encoding that a charset
// detector names, with Windows-1252 for any Western one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/sjis_evidence.h"

struct uchardet;

namespace kvt {

// The iconv name a verdict gives for Shift-JIS texts.
constexpr std::string_view kShiftJisName = "SHIFT_JIS";

// What a text is read as.
struct EightBitVerdict {
  std::string encoding;       // kShiftJisName, or the iconv name of an 8-bit encoding
  size_t first_bad_line = 0;  // read as Shift-JIS: the first line with bytes no
                              // character has, 0 for none

  bool sjis() const { return encoding == kShiftJisName; }
  bool operator==(const EightBitVerdict&) const = default;
};

// The rule, from the text's evidence and the detector's answer (an iconv
// name, "" when it has none):
// - a text whose characters from 0x80 on mostly stand in Japanese runs, with
//   at most one in 10 bad, is Shift-JIS;
// - else a Shift-JIS answer gives Shift-JIS; an answer of a non-Western
//   8-bit encoding (Central European, Cyrillic, Greek, ...) is taken when the
//   evidence is clear: most of its bytes from 0x80 on stand in runs, as the
//   letters of those scripts do; every other 8-bit answer (the Western and
//   Mac code pages, and the wrong ones the detector gives for short Western
//   texts) gives WINDOWS-1252;
// - with no 8-bit answer, Shift-JIS where every byte pair is a Shift-JIS
//   character, else WINDOWS-1252.
EightBitVerdict choose_encoding(const SjisEvidence& evidence, std::string_view answer);

// Watches the text go by in pieces cut anywhere; the charset detector sees
// its first kDetectorBytes.
class EightBitDetector {
 public:
  static constexpr size_t kDetectorBytes = size_t{1} << 20;

  EightBitDetector();
  ~EightBitDetector();
  EightBitDetector(const EightBitDetector&) = delete;
  EightBitDetector& operator=(const EightBitDetector&) = delete;

  void feed(std::string_view piece);
  // After the last piece.
  EightBitVerdict finish();

 private:
  struct Free {
    void operator()(uchardet* detector) const;
  };
  std::unique_ptr<uchardet, Free> detector_;
  size_t fed_ = 0;
  SjisScan scan_;
};

}  // namespace kvt
